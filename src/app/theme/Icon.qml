import QtQuick
import QtQuick.Window

// A Material icon given by its code point (0xE092, …), tinted in one colour.
Image {
    id: icon

    property int codePoint: 0
    property real size: 24
    property color color: Theme.strongText

    width: size
    height: size
    visible: codePoint !== 0
    fillMode: Image.PreserveAspectFit
    smooth: true
    readonly property real _scale: Screen.devicePixelRatio > 0 ? Screen.devicePixelRatio : 1
    sourceSize: Qt.size(Math.ceil(size * _scale), Math.ceil(size * _scale))
    source: codePoint !== 0 ? "image://icons/" + codePoint.toString(16) + "/" + String(color).substring(1) : ""
}
