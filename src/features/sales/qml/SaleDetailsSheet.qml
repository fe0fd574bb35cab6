import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnvale.Theme

// Every field of one sale, its money breakdown and its lines. It shows the
// copy it was opened with, whatever reloads happen meanwhile. Opens at 72 %
// of the window; dragged anywhere between 45 % and 92 %, and below that
// closes it.
DraggableSheet {
    id: sheet
    objectName: "saleDetails"

    property var sale: ({})
    readonly property bool refund: sheet.sale.refund === true

    function show(copy) {
        sheet.sale = copy
        open()
    }

    component PairRow: RowLayout {
        id: pairRow
        required property var modelData
        Layout.fillWidth: true
        Layout.topMargin: 6
        Layout.bottomMargin: 6
        spacing: 0
        AppText {
            Layout.preferredWidth: 118
            text: pairRow.modelData.label
            color: Theme.mutedText
            wrapMode: Text.Wrap
        }
        AppText {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignRight
            text: pairRow.modelData.value
            weight: 700
            color: Theme.strongText
            wrapMode: Text.Wrap
        }
    }

    component Divider: Item {
        Layout.fillWidth: true
        implicitHeight: 26
        Rectangle { width: parent.width; height: 1; anchors.verticalCenter: parent.verticalCenter; color: Theme.outlineVariant }
    }

    component AmountRow: RowLayout {
        id: amountRow
        property string label
        property string amount
        property bool emphasised: false
        property color tint: Theme.strongText
        Layout.fillWidth: true
        Layout.topMargin: 6
        Layout.bottomMargin: 6
        AppText {
            Layout.fillWidth: true
            text: amountRow.label
            weight: amountRow.emphasised ? 900 : 400
            color: amountRow.emphasised ? amountRow.tint : Theme.mutedText
        }
        AppText {
            objectName: "amount"
            text: amountRow.amount
            weight: amountRow.emphasised ? 900 : 700
            color: amountRow.tint
        }
    }

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            AppText {
                objectName: "detailsTitle"
                Layout.fillWidth: true
                text: "Sale Details"
                textStyle: Theme.titleLarge
                weight: 900
                color: Theme.strongText
            }
            ToolButton {
                objectName: "closeDetailsButton"
                ToolTip.text: "Close"
                ToolTip.visible: hovered || visualFocus
                Accessible.name: "Close sale details"
                contentItem: Icon { name: "close"; size: 24; color: Theme.strongText }
                onClicked: sheet.close()
            }
        }
        Item { implicitHeight: 8 }

        Repeater {
            model: sheet.sale.details ?? []
            delegate: PairRow { objectName: "detailRow" }
        }

        Divider {}

        Repeater {
            model: sheet.sale.breakdown ?? []
            delegate: AmountRow {
                required property var modelData
                objectName: "breakdownRow"
                label: modelData.label
                amount: modelData.value
            }
        }

        Divider {}

        AmountRow {
            objectName: "totalRow"
            label: sheet.sale.totalLabel ?? ""
            amount: sheet.sale.totalText ?? ""
            emphasised: true
            tint: sheet.refund ? Theme.negative : Theme.accent
        }

        AppText {
            Layout.topMargin: 18
            Layout.bottomMargin: 8
            text: "Items"
            textStyle: Theme.titleMedium
            weight: 900
            color: Theme.strongText
        }

        Repeater {
            model: sheet.sale.items ?? []
            delegate: RowLayout {
                id: itemRow
                required property var modelData
                objectName: "itemRow"
                Layout.fillWidth: true
                Layout.topMargin: 7
                Layout.bottomMargin: 7
                AppText {
                    Layout.fillWidth: true
                    text: itemRow.modelData.label
                    weight: 700
                    color: Theme.strongText
                    wrapMode: Text.Wrap
                }
                AppText { text: itemRow.modelData.value; color: Theme.strongText }
            }
        }
        AppText {
            objectName: "noItems"
            visible: (sheet.sale.items ?? []).length === 0
            text: sheet.sale.countText ?? ""
            color: Theme.mutedText
        }
    }
}
