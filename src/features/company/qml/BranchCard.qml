import QtQuick
import QtQuick.Layouts
import Tarnvale.Theme

// A branch till: its company, its desktop, and whether it is live.
SectionCard {
    id: card

    property string name
    property string companyName
    property string desktopLine
    property bool live: false
    property string statusText
    readonly property color tone: live ? Theme.positive : Theme.negative

    RowLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 12

        Rectangle {
            Layout.alignment: Qt.AlignTop
            width: 40
            height: 40
            radius: 20
            color: Qt.rgba(card.tone.r, card.tone.g, card.tone.b, 0.12)
            Icon { anchors.centerIn: parent; name: "storefront_outlined"; size: 24; color: card.tone }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            AppText {
                objectName: "branchName"
                Layout.fillWidth: true
                text: card.name
                weight: 800
                color: Theme.strongText
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
            }
            AppText {
                objectName: "branchCompany"
                Layout.topMargin: 4
                Layout.fillWidth: true
                text: card.companyName
                font: Theme.font({ size: 12, weight: 400, spacing: 0 })
                lineHeight: 16
                color: Theme.mutedText
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
            }
            AppText {
                objectName: "branchDesktop"
                Layout.fillWidth: true
                visible: card.desktopLine.length > 0
                text: card.desktopLine
                font: Theme.font({ size: 12, weight: 400, spacing: 0 })
                lineHeight: 16
                color: Theme.mutedText
                wrapMode: Text.Wrap
            }
        }
        Rectangle {
            objectName: "branchStatus"
            implicitWidth: statusLabel.implicitWidth + 20
            implicitHeight: statusLabel.implicitHeight + 12
            radius: height / 2
            color: Qt.rgba(card.tone.r, card.tone.g, card.tone.b, 0.10)
            border.width: 1
            border.color: Qt.rgba(card.tone.r, card.tone.g, card.tone.b, 0.35)
            AppText {
                id: statusLabel
                anchors.centerIn: parent
                text: card.statusText
                font: Theme.font({ size: 12, weight: 800, spacing: 0 })
                lineHeight: 16
                color: card.tone
            }
        }
    }
}
