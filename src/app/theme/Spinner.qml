import QtQuick
import Tarnvale.Theme

// A circular progress indicator of a given size and stroke: an arc of three
// quarters turning once a second.
Item {
    id: spinner

    property int size: 20
    property real stroke: 2
    property color color: Theme.primary
    property bool running: visible

    implicitWidth: size
    implicitHeight: size

    SpinnerArc {
        anchors.fill: parent
        color: spinner.color
        stroke: spinner.stroke
        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
            running: spinner.running
        }
    }
}
