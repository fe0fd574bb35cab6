import QtQuick
import Tarnvale.Theme

// A small rounded tag in one colour: the text, a 9 % fill, a 24 % border.
// Never wider than the row it sits in: a long text is elided.
Rectangle {
    id: chip
    function fade(c: color, a: real): color { return Qt.rgba(c.r, c.g, c.b, a) }
    property string text
    property color tint: Theme.accent

    implicitWidth: label.implicitWidth + 18
    width: Math.min(implicitWidth, parent ? parent.width : implicitWidth)
    implicitHeight: label.implicitHeight + 10
    radius: height / 2
    color: chip.fade(chip.tint, 0.09)
    border.width: 1
    border.color: chip.fade(chip.tint, 0.24)

    AppText {
        id: label
        objectName: "chipText"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, chip.width - 18)
        elide: Text.ElideRight
        maximumLineCount: 1
        text: chip.text
        textStyle: ({ size: 11, line: 11, weight: 900 })
        color: chip.tint
    }
}
