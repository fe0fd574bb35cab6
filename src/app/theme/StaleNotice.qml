import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// Says that the figures on view are stale (a refresh or tick failed after
// they were shown), why, and from when, with Retry; takes no room otherwise.
// Given the loads of one screen, it speaks for the first that is stale.
Rectangle {
    id: notice
    objectName: "staleNotice"

    property var loads: []
    // What Retry does, when the screen has its own refresh of all its
    // loads; else each stale load reloads.
    property var retryAction: null
    readonly property var staleLoad: {
        for (const load of notice.loads) {
            if (load && load.stale)
                return load
        }
        return null
    }
    readonly property string text: staleLoad ? staleLoad.staleText : ""

    visible: staleLoad !== null
    implicitHeight: visible ? Math.max(row.implicitHeight + 16, 52) : 0
    radius: 12
    color: Qt.rgba(Theme.warning.r, Theme.warning.g, Theme.warning.b, 0.10)
    border.width: 1
    border.color: Qt.rgba(Theme.warning.r, Theme.warning.g, Theme.warning.b, 0.35)
    Accessible.role: Accessible.AlertMessage
    Accessible.name: notice.text

    RowLayout {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 14
        anchors.rightMargin: 8
        spacing: 10
        Icon {
            name: "sync_outlined"
            size: 20
            color: Theme.warning
        }
        AppText {
            objectName: "staleText"
            Layout.fillWidth: true
            text: notice.text
            textStyle: Theme.bodyMedium
            color: Theme.strongText
            wrapMode: Text.Wrap
        }
        Button {
            id: retry
            objectName: "staleRetry"
            text: "Retry"
            flat: true
            topInset: 0
            bottomInset: 0
            implicitHeight: 40
            enabled: notice.staleLoad !== null && !notice.staleLoad.busy
            onClicked: {
                if (notice.retryAction)
                    return notice.retryAction.call(notice)
                for (const load of notice.loads) {
                    if (load && load.stale)
                        load.reload()
                }
            }
            contentItem: AppText {
                text: retry.text
                textStyle: Theme.labelLarge
                color: retry.enabled ? Theme.accent : Theme.mutedText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                radius: Theme.buttonRadius
                color: retry.down ? Qt.rgba(0.12, 0.23, 0.54, 0.08) : "transparent"
                FocusRing { control: retry; radius: Theme.buttonRadius + gap }
            }
        }
    }
}
