import QtQuick
import QtQuick.Controls

// The window's notices: a floating snack bar at the bottom, drawn above
// every sheet and panel (a notice about a choice made in an open panel must
// not hide behind it).
Item {
    id: host

    // Moves into the window's overlay, over the popups in it, once the host
    // is in a window (and again should it move to another).
    readonly property var shownIn: Window.window
    function placeOnTop() {
        const layer = Overlay.overlay
        if (layer && parent !== layer)
            parent = layer
    }
    onShownInChanged: placing.restart() // on the next turn, when the window's overlay is there
    Timer { id: placing; interval: 0; onTriggered: host.placeOnTop() }
    Component.onCompleted: placeOnTop()

    property Item owner: null
    property bool ownerBound: false
    readonly property alias text: label.text
    readonly property bool showing: bar.opacity > 0 && shown

    property bool shown: false

    function show(text, owner) {
        if (owner !== null && !owner.visible)
            return // asked for by a view that is not shown
        label.text = text
        host.owner = owner
        host.ownerBound = owner !== null
        shown = true
        timer.restart()
    }

    function hide() {
        shown = false
        timer.stop()
    }

    anchors.fill: parent
    z: 1000
    // It only shows: every press passes through to the sheet or screen below.
    enabled: false

    Connections {
        target: Notices
        function onRequested(text, owner) { host.show(text, owner) }
    }

    // The asking view went away (hidden or destroyed): so does its notice.
    Connections {
        target: host.owner
        enabled: host.shown && host.owner !== null
        function onVisibleChanged() { if (!host.owner.visible) host.hide() }
    }
    onOwnerChanged: if (ownerBound && owner === null) hide()

    Timer {
        id: timer
        interval: 4000
        onTriggered: host.hide()
    }

    Rectangle {
        id: bar
        objectName: "notice"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        width: Math.min(parent.width - 24, Math.max(344, label.implicitWidth + 32))
        height: Math.max(48, label.implicitHeight + 28)
        radius: Theme.noticeRadius
        color: Theme.inverseSurface
        // Read out as it appears.
        Accessible.role: Accessible.AlertMessage
        Accessible.name: label.text
        opacity: host.shown ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 150 } }

        AppText {
            id: label
            objectName: "noticeText"
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            textStyle: Theme.bodyMedium
            color: Theme.inverseOnSurface
            wrapMode: Text.Wrap
        }
    }
}
