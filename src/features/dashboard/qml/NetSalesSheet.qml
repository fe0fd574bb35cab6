import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnvale.Theme

// What the net sales are made of: seven amounts, zeros included, and the
// net total.
BottomSheet {
    id: sheet

    property var rows: []
    property string netTotalText

    component BreakdownRow: RowLayout {
        id: line
        property string label
        property string amount
        property bool emphasised: false
        spacing: 12
        AppText {
            objectName: "rowLabel"
            Layout.fillWidth: true
            Layout.topMargin: 7
            Layout.bottomMargin: 7
            text: line.label
            textStyle: line.emphasised ? Theme.titleMedium : Theme.bodyMedium
            weight: line.emphasised ? 900 : 700
            color: line.emphasised ? Theme.accent : Theme.mutedText
        }
        AppText {
            objectName: "rowAmount"
            text: line.amount
            textStyle: line.emphasised ? Theme.titleMedium : Theme.bodyMedium
            weight: line.emphasised ? 900 : 700
            color: line.emphasised ? Theme.accent : Theme.strongText
        }
    }

    ColumnLayout {
        width: parent.width
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            AppText {
                Layout.fillWidth: true
                text: "Net Sales"
                textStyle: Theme.titleLarge
                weight: 900
                color: Theme.strongText
            }
            ToolButton {
                objectName: "closeButton"
                icon.source: "image://icons/close/1E293B"
                ToolTip.visible: hovered || visualFocus
                ToolTip.text: "Close"
                Accessible.name: "Close"
                onClicked: sheet.close()
            }
        }
        Item { implicitHeight: 8 }
        // The rows come anew with every refresh, also while the sheet is
        // closed: a positioner takes that in its stride, where a layout kept
        // rows it no longer had and failed at the window's next resize.
        Column {
            Layout.fillWidth: true
            Repeater {
                objectName: "breakdownRows"
                model: sheet.rows
                delegate: BreakdownRow {
                    required property var modelData
                    objectName: "breakdownRow"
                    width: parent ? parent.width : 0
                    label: modelData.label
                    amount: modelData.amount
                }
            }
        }
        Rectangle {
            objectName: "breakdownDivider"
            Layout.fillWidth: true
            Layout.topMargin: 11.5
            Layout.bottomMargin: 11.5
            implicitHeight: 1
            color: Theme.outlineVariant
        }
        BreakdownRow {
            objectName: "netTotalRow"
            Layout.fillWidth: true
            label: "Net total"
            amount: sheet.netTotalText
            emphasised: true
        }
    }
}
