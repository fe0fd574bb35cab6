import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnvale.Theme

// The frame every data screen shares, drawn from its view's load state:
// the progress indicator while nothing is shown, the failure's text with
// "Retry", the empty text (a pull refreshes there too), the indicator of
// a pull, the notice of stale figures, and F5 / Ctrl+R. The screen's own
// content goes inside, below that notice; show it
// while `showsContent`, and give its list a PullToRefresh. Its parts are
// named after `name`: <name>Loading, <name>Error, <name>ErrorText,
// <name>Empty, <name>EmptyText, and retryButton and pullIndicator.
Item {
    id: frame

    required property LoadState load
    required property string name
    // Ready, but with nothing to show: the empty text in place of the content.
    property bool empty: false
    property string emptyText
    property string emptyIcon: ""
    property color emptyColor: Theme.colorOnSurface
    property color errorColor: Theme.colorOnSurface
    property bool pulling: false
    // A pull is under way (set by the PullToRefresh of the list shown).
    property bool pullHint: false
    readonly property bool showsContent: frame.load.status === LoadState.Ready && !frame.empty
    default property alias content: body.data

    // A pull: loads again, the indicator showing until the outcome is shown.
    function pull() {
        if (frame.pulling)
            return
        frame.pulling = true
        frame.load.refreshAndWait().then(() => { frame.pulling = false })
    }

    Shortcut {
        sequences: ["F5", "Ctrl+R"]
        enabled: frame.visible
        onActivated: frame.load.reload()
    }

    BusyIndicator {
        objectName: frame.name + "Loading"
        anchors.centerIn: parent
        visible: frame.load.status === LoadState.Loading
        running: visible
    }

    ColumnLayout {
        objectName: frame.name + "Error"
        visible: frame.load.status === LoadState.Failed
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 12
        AppText {
            objectName: frame.name + "ErrorText"
            Layout.fillWidth: true
            text: frame.load.errorText
            color: frame.errorColor
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            lineHeightMode: Text.ProportionalHeight
            lineHeight: 1.2
        }
        RaisedButton {
            objectName: "retryButton"
            Layout.alignment: Qt.AlignHCenter
            Layout.fillWidth: false
            Layout.preferredWidth: 160
            loading: frame.load.busy
            text: "Retry"
            onClicked: frame.load.reload()
        }
    }

    Flickable {
        objectName: frame.name + "Empty"
        anchors.fill: parent
        visible: frame.load.status === LoadState.Ready && frame.empty
        contentHeight: height + 1
        readonly property alias text: emptyLabel.text
        // A pull counts only when it starts at the top.
        property bool pullFromTop: false
        onDragStarted: pullFromTop = atYBeginning
        onDragEnded: if (pullFromTop && contentY < -72) frame.pull()
        Column {
            x: 24
            width: parent.width - 48
            topPadding: frame.emptyIcon.length > 0 ? 24 + 120 : (parent.height - emptyLabel.height) / 2
            spacing: 14
            Icon {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: frame.emptyIcon.length > 0
                name: frame.emptyIcon
                size: 46
                color: Theme.mutedText
            }
            AppText {
                id: emptyLabel
                objectName: frame.name + "EmptyText"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: frame.emptyText
                color: frame.emptyColor
            }
        }
    }

    StaleNotice {
        id: staleNotice
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: visible ? 16 : 0
        anchors.bottomMargin: 0
        loads: [frame.load]
    }

    Item {
        id: body
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: staleNotice.bottom
        anchors.bottom: parent.bottom
    }

    Spinner {
        objectName: "pullIndicator"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 40
        size: 36
        stroke: 2.5
        visible: frame.pulling || frame.pullHint
    }
}
