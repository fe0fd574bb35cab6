import QtQuick

// The keyboard focus ring of a control: two pixels of the accent just
// outside its shape, shown while the focus came from the keyboard.
Rectangle {
    property var control: null // a Control
    property bool shown: control ? control.visualFocus === true : false
    property real gap: 4

    anchors.fill: parent
    anchors.margins: -gap
    color: "transparent"
    border.width: 2
    border.color: Theme.accent
    visible: shown
}
