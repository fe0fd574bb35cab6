import QtQuick
import QtQuick.Layouts
import Tarnvale.Theme

// One expense: what was bought, by whom, when, how much, and its first lines.
SectionCard {
    id: card
    objectName: "expenseCard"

    required property string title
    required property string whenText
    required property string amountText
    required property string person
    required property string itemsChip
    required property var lines
    required property string itemsText
    required property bool hasBox

    readonly property color expenseRed: Theme.alert

    leftPadding: 14
    rightPadding: 14
    topPadding: 12
    bottomPadding: 12

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Rectangle {
                Layout.alignment: Qt.AlignTop
                Layout.preferredWidth: 40
                Layout.preferredHeight: 40
                radius: 10
                color: Qt.rgba(1, 0x52 / 255, 0x52 / 255, 0.09)
                Icon { anchors.centerIn: parent; name: "account_balance_wallet_outlined"; size: 20; color: card.expenseRed }
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 6
                AppText {
                    objectName: "expenseTitle"
                    Layout.fillWidth: true
                    text: card.title
                    textStyle: ({ size: 14, line: 15, weight: 900, spacing: 0 })
                    color: Theme.strongText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                AppText {
                    objectName: "expenseWhen"
                    Layout.fillWidth: true
                    text: card.whenText
                    textStyle: Theme.bodySmall
                    color: Theme.mutedText
                    elide: Text.ElideRight
                }
            }
            AppText {
                objectName: "expenseAmount"
                Layout.alignment: Qt.AlignTop
                text: card.amountText
                textStyle: ({ size: 16, line: 18, weight: 900, spacing: 0 })
                color: Theme.strongText
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            MetaChip {
                objectName: "personChip"
                Layout.fillWidth: true // the items chip sits at the right end
                iconName: "person_outline"
                text: card.person
            }
            MetaChip {
                objectName: "itemsChip"
                Layout.fillWidth: false
                visible: card.itemsChip.length > 0
                iconName: "list_alt_outlined"
                mirrored: Qt.locale().textDirection === Qt.RightToLeft
                text: card.itemsChip
            }
        }

        Rectangle {
            objectName: "linesBox"
            visible: card.hasBox
            Layout.fillWidth: true
            implicitHeight: box.implicitHeight + 18
            color: Theme.lightFill
            border.width: 1
            border.color: Theme.hairline
            radius: 8

            ColumnLayout {
                id: box
                x: 10
                y: 9
                width: parent.width - 20
                spacing: 0

                Repeater {
                    model: card.lines
                    delegate: RowLayout {
                        id: line
                        objectName: "expenseLine"
                        required property var modelData
                        Layout.fillWidth: true
                        Layout.bottomMargin: 6
                        spacing: 7
                        Icon { name: "circle"; size: 5; color: Theme.mutedText }
                        AppText {
                            objectName: "lineName"
                            Layout.fillWidth: true
                            text: line.modelData.name
                            textStyle: Theme.bodySmall
                            color: Theme.strongText
                            elide: Text.ElideRight
                        }
                        AppText {
                            objectName: "lineDetail"
                            visible: text.length > 0
                            text: line.modelData.detail
                            textStyle: Theme.bodySmall
                            color: Theme.mutedText
                        }
                    }
                }
                AppText {
                    objectName: "itemsText"
                    visible: card.lines.length === 0
                    Layout.fillWidth: true
                    text: card.itemsText
                    textStyle: Theme.bodySmall
                    color: Theme.mutedText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    lineHeightMode: Text.ProportionalHeight
                    lineHeight: 1.2
                }
            }
        }
    }

    component MetaChip: RowLayout {
        id: chip
        property string iconName
        property string text
        property bool mirrored: false
        spacing: 5
        Icon { name: chip.iconName; size: 14; color: Theme.mutedText; mirror: chip.mirrored }
        AppText {
            objectName: "chipText"
            Layout.fillWidth: true
            text: chip.text
            textStyle: Theme.bodySmall
            weight: 700
            color: Theme.mutedText
            elide: Text.ElideRight
        }
    }
}
