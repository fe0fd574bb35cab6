import QtQuick
import QtQuick.Layouts
import Tarnvale.Theme

// The total of the loaded expenses, their count, and the history's caption.
Column {
    id: header

    property string totalText
    property string entriesText
    property string caption

    spacing: 12
    bottomPadding: 12

    SectionCard {
        width: header.width
        fill: Theme.accent
        Accessible.name: "Total expenses, " + header.totalText + ", " + header.entriesText
        leftPadding: 16
        rightPadding: 16
        topPadding: 14
        bottomPadding: 14

        RowLayout {
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 12
            Rectangle {
                Layout.preferredWidth: 42
                Layout.preferredHeight: 42
                radius: 10
                color: Qt.rgba(1, 1, 1, 0.14)
                Icon { anchors.centerIn: parent; name: "account_balance_wallet_outlined"; size: 22; color: Theme.colorOnPrimary }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 5
                AppText {
                    text: "Total expenses"
                    textStyle: Theme.labelMedium
                    weight: 700
                    color: Qt.rgba(1, 1, 1, 0.7)
                }
                AppText {
                    objectName: "expensesTotal"
                    Layout.fillWidth: true
                    text: header.totalText
                    textStyle: Theme.headlineSmall
                    weight: 900
                    color: Theme.colorOnPrimary
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 10
                    horizontalAlignment: Text.AlignLeft
                }
            }
            Rectangle {
                implicitWidth: entries.implicitWidth + 20
                implicitHeight: entries.implicitHeight + 16
                radius: 8
                color: Qt.rgba(1, 1, 1, 0.12)
                border.width: 1
                border.color: Qt.rgba(1, 1, 1, 0.18)
                AppText {
                    id: entries
                    objectName: "entriesChip"
                    anchors.centerIn: parent
                    text: header.entriesText
                    textStyle: Theme.labelMedium
                    weight: 800
                    color: Theme.colorOnPrimary
                }
            }
        }
    }

    RowLayout {
        width: header.width
        AppText { text: "Expense history"; weight: 800; color: Theme.strongText }
        Item { Layout.fillWidth: true }
        AppText {
            objectName: "expensesCaption"
            text: header.caption
            textStyle: Theme.labelMedium
            weight: 600
            color: Theme.mutedText
        }
    }
}
