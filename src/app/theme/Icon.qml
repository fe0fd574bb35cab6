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
    sourceSize.width: Math.ceil(size * _scale); sourceSize.height: Math.ceil(size * _scale)
    source: name !== "" ? "image://icons/" + name + "/" + String(color).substring(1) : ""
}
