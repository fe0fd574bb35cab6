import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnvale.Theme
import Tarnvale.Dashboard
import Tarnvale.Sales

// What the sales of the window are made of: by payment method, cashier or
// order type (a choice of three), each with its total, count and share,
// and the refunds as a row of their own. An order type opens Sales with
// its filter applied.
SectionCard {
    id: card

    readonly property var breakdown: SalesBreakdown
    // The window the sales are of, as the chart names it.
    property string subtitle
    // Nothing to show until the sales list is broken down: a first load, a
    // new scope or range, a retry after a failure. A refresh or a tick
    // keeps the rows until new ones replace them.
    readonly property bool loading: breakdown.load.busy && breakdown.load.status !== LoadState.Ready
    readonly property bool failed: breakdown.load.status === LoadState.Failed && !breakdown.load.busy

    // Shows the Sales screen with only `filter` (an order type) applied.
    function openSales(filter) {
        Sales.clearAll()
        App.router.navigate("/sales")
        Sales.setOrderTypeFilter(filter)
    }

    // One of the three dimensions, in a segmented row.
    component Segment: AbstractButton {
        id: segment
        required property int index
        required property string modelData
        readonly property bool chosen: SalesBreakdown.dimension === index
        objectName: "dimension" + index
        text: modelData
        focusPolicy: Qt.StrongFocus
        implicitHeight: 36
        implicitWidth: label.implicitWidth + 28
        Accessible.role: Accessible.RadioButton
        Accessible.name: text
        Accessible.checkable: true
        Accessible.checked: chosen
        Accessible.onPressAction: segment.clicked()
        Keys.onReturnPressed: segment.clicked()
        Keys.onEnterPressed: segment.clicked()
        onClicked: SalesBreakdown.dimension = index
        background: Rectangle {
            radius: 8
            color: segment.chosen ? Theme.primaryContainer : segment.hovered ? Theme.surfaceContainerLow : Theme.surface
            border.width: 1
            border.color: segment.chosen ? Theme.primary : Theme.hairline
            FocusRing { control: segment; gap: 2 }
        }
        contentItem: AppText {
            id: label
            text: segment.text
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font: Theme.font({ size: 13, weight: segment.chosen ? 800 : 600, spacing: 0 })
            lineHeight: 18
            color: segment.chosen ? Theme.colorOnPrimaryContainer : Theme.strongText
        }
    }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 12

        Flow {
            Layout.fillWidth: true
            spacing: 12
            Row {
                spacing: 12
                Rectangle {
                    width: 40
                    height: 40
                    radius: 8
                    anchors.verticalCenter: parent.verticalCenter
                    color: Qt.rgba(0x1E / 255, 0x3A / 255, 0x8A / 255, 0.10)
                    Icon { anchors.centerIn: parent; name: "list_alt_outlined"; size: 20; color: Theme.accent }
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 3
                    AppText {
                        objectName: "breakdownTitle"
                        text: "Sales breakdown"
                        font: Theme.font({ size: 18, weight: 900, spacing: 0 })
                        lineHeight: 22
                        color: Theme.strongText
                    }
                    AppText {
                        objectName: "breakdownSubtitle"
                        text: card.subtitle
                        font: Theme.font({ size: 12, weight: 700, spacing: 0 })
                        lineHeight: 16
                        color: Theme.mutedText
                    }
                }
            }
            Row {
                objectName: "breakdownDimensions"
                spacing: 6
                height: Math.max(40, implicitHeight)
                Repeater {
                    model: card.breakdown.dimensions
                    delegate: Segment { anchors.verticalCenter: parent ? parent.verticalCenter : undefined }
                }
            }
        }

        Item {
            Layout.fillWidth: true
            implicitHeight: card.loading || card.failed || rows.count === 0 ? 96 : list.implicitHeight

            BusyIndicator {
                objectName: "breakdownLoading"
                anchors.centerIn: parent
                visible: card.loading
                running: visible
            }
            AppText {
                objectName: "breakdownUnavailable"
                anchors.centerIn: parent
                visible: !card.loading && card.failed
                text: "Sales breakdown unavailable"
                color: Theme.mutedText
            }
            AppText {
                objectName: "breakdownEmpty"
                anchors.centerIn: parent
                visible: !card.loading && !card.failed && rows.count === 0
                text: "No sales in this window"
                color: Theme.mutedText
            }
            Column {
                id: list
                width: parent.width
                visible: !card.loading && !card.failed
                Repeater {
                    id: rows
                    objectName: "salesBreakdownRows"
                    model: card.breakdown.rows
                    delegate: SalesBreakdownRow {
                        width: parent ? parent.width : 0
                        onChosen: filter => card.openSales(filter)
                    }
                }
            }
        }
    }
}
