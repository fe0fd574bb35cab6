import QtQuick
import Tarnvale.Theme

// "Online" or "Offline" in a pill.
Rectangle {
    property bool online: false
    readonly property color tone: online ? Theme.online : Theme.alert

    implicitWidth: label.implicitWidth + 20
    implicitHeight: label.implicitHeight + 12
    radius: height / 2
    color: Qt.rgba(tone.r, tone.g, tone.b, 0.10)

    AppText {
        id: label
        objectName: "badgeText"
        anchors.centerIn: parent
        text: parent.online ? "Online" : "Offline"
        font: Theme.font({ size: 12, weight: 700, spacing: 0 })
        lineHeight: 16
        color: parent.tone
    }
}
