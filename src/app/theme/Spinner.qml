import QtQuick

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

    Canvas {
        id: arc
        anchors.fill: parent
        antialiasing: true
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const r = (Math.min(width, height) - spinner.stroke) / 2
            ctx.lineWidth = spinner.stroke
            ctx.lineCap = "round"
            ctx.strokeStyle = spinner.color
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, r, 0, Math.PI * 1.5)
            ctx.stroke()
        }
        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
            running: spinner.running
        }
    }

    onColorChanged: arc.requestPaint()
    onStrokeChanged: arc.requestPaint()
}
