import QtQuick
import QtQuick.Window

// A Material icon given by its name ("arrow_back", …), tinted in one colour.
Image {
    id: icon

    property string name: ""
    property real size: 24
    property color color: Theme.strongText

    width: size
    height: size
    visible: name !== ""
    fillMode: Image.PreserveAspectFit
    smooth: true
    readonly property real _scale: Screen.devicePixelRatio > 0 ? Screen.devicePixelRatio : 1
    // Drawn from as many pixels as it covers, also where a control stretches it.
    readonly property real _drawn: Math.max(size, Math.min(width, height))
    sourceSize.width: Math.ceil(_drawn * _scale); sourceSize.height: Math.ceil(_drawn * _scale)
    source: name !== "" ? "image://icons/" + name + "/" + String(color).substring(1) : ""
}
