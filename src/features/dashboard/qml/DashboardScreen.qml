import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnvale.Theme
import Tarnvale.Dashboard

// /dashboard: today's net sales and its breakdown, the key figures, the
// sales chart and the top products of the scope.
Rectangle {
    id: screen
    objectName: "dashboardScreen"
    color: Theme.background

    readonly property var view: Dashboard
    property bool pulling: false

    function reload() { screen.view.refresh() }

    Component.onCompleted: screen.view.watch()

    Shortcut {
        sequences: ["F5", "Ctrl+R"]
        enabled: screen.visible
        onActivated: screen.reload()
    }

    LazyPopup {
        id: breakdownSheet
        sourceComponent: NetSalesSheet {
            objectName: "breakdownSheet"
            rows: screen.view.breakdown
            netTotalText: screen.view.netSalesText
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        AppTopBar {
            Layout.fillWidth: true
            title: "Dashboard"
            loads: [screen.view.summaryLoad, screen.view.chartLoad, screen.view.productsLoad]
            TopBarButton {
                objectName: "refreshButton"
                iconName: "refresh"
                tip: "Refresh dashboard"
                onClicked: screen.reload()
            }
            Item { implicitWidth: 8 }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Flickable {
                id: page
                objectName: "dashboardPage"
                anchors.fill: parent
                // In the compact layout the floating bottom bar covers the
                // foot of the page: room for it below the last card.
                contentHeight: body.implicitHeight + 32 + (screen.width < Theme.wideBreakpoint ? 78 : 0)
                clip: true
                ScrollBar.vertical: ScrollBar {}
                KeepInView {}

                onDragEnded: {
                    if (!screen.pulling && contentY < -72) {
                        screen.pulling = true
                        screen.view.refresh().then(() => { screen.pulling = false })
                    }
                }

                ColumnLayout {
                    id: body
                    x: 16
                    y: 16
                    width: page.width - 32
                    spacing: 0

                    // Today header
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 4
                            AppText {
                                text: "Today"
                                textStyle: Theme.headlineSmall
                                weight: 800
                                color: Theme.strongText
                            }
                            AppText {
                                objectName: "todayDate"
                                text: screen.view.todayText
                                font: Theme.font({ size: 13, weight: 400, spacing: 0 })
                                lineHeight: 18
                                color: Theme.mutedText
                            }
                        }
                        Item { Layout.fillWidth: true }
                        Rectangle {
                            id: chip
                            objectName: "refreshModeChip"
                            readonly property color tone: screen.view.live ? Theme.positive : Theme.accent
                            implicitWidth: chipRow.implicitWidth + 20
                            implicitHeight: chipRow.implicitHeight + 14
                            radius: height / 2
                            color: Qt.rgba(tone.r, tone.g, tone.b, 0.10)
                            border.width: 1
                            border.color: Qt.rgba(tone.r, tone.g, tone.b, 0.25)
                            Row {
                                id: chipRow
                                anchors.centerIn: parent
                                spacing: 5
                                Icon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: screen.view.live ? "bolt_rounded" : "touch_app_outlined"
                                    size: 14
                                    color: chip.tone
                                }
                                AppText {
                                    objectName: "refreshModeText"
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: screen.view.refreshModeText
                                    font: Theme.font({ size: 12, weight: 800, spacing: 0 })
                                    lineHeight: 16
                                    color: chip.tone
                                }
                            }
                        }
                    }

                    Item { implicitHeight: 16 }

                    StaleNotice {
                        Layout.fillWidth: true
                        Layout.bottomMargin: visible ? 12 : 0
                        loads: [screen.view.summaryLoad, screen.view.chartLoad, screen.view.productsLoad]
                        retryAction: () => screen.reload()
                    }

                    // Summary area: one error card, or the figures and the chart
                    DashboardErrorCard {
                        objectName: "summaryError"
                        Layout.fillWidth: true
                        load: screen.view.summaryLoad
                        retryName: "Retry the figures"
                    }

                    ColumnLayout {
                        objectName: "summaryArea"
                        Layout.fillWidth: true
                        visible: screen.view.summaryLoad.status !== LoadState.Failed
                        spacing: 12

                        SectionCard {
                            objectName: "netSalesCard"
                            Layout.fillWidth: true
                            fill: Theme.accent
                            tapAction: () => breakdownSheet.open()
                            Accessible.name: "Net sales, " + screen.view.netSalesText
                            tip: screen.view.tips.netSales
                            ToolTip.text: tip + "\n" + Comparison.changes.netSales.tip
                            Accessible.description: tip + " Shows what the net sales are made of."
                            RowLayout {
                                anchors.left: parent.left
                                anchors.right: parent.right
                                spacing: 12
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 0
                                    AppText {
                                        text: "Net sales"
                                        font: Theme.font({ size: 13, weight: 400, spacing: 0 })
                                        lineHeight: 18
                                        color: Qt.rgba(1, 1, 1, 0.70)
                                    }
                                    Item { implicitHeight: 8 }
                                    AppText {
                                        objectName: "netSalesText"
                                        Layout.fillWidth: true
                                        text: screen.view.netSalesText
                                        textStyle: Theme.headlineSmall
                                        weight: 900
                                        color: "white"
                                        maximumLineCount: 1
                                        elide: Text.ElideRight
                                    }
                                    Item { implicitHeight: 6 }
                                    ChangeBadge {
                                        objectName: "netSalesChange"
                                        accentCard: true
                                        change: Comparison.changes.netSales
                                    }
                                    Item { implicitHeight: 10 }
                                    AppText {
                                        Layout.fillWidth: true
                                        text: "Includes GST, charges, discounts, and refunds"
                                        font: Theme.font({ size: 12, weight: 400, spacing: 0 })
                                        lineHeight: 16
                                        wrapMode: Text.Wrap
                                        color: Qt.rgba(1, 1, 1, 0.72)
                                    }
                                }
                                Rectangle {
                                    implicitWidth: 46
                                    implicitHeight: 46
                                    radius: 12
                                    color: Qt.rgba(1, 1, 1, 0.14)
                                    Icon {
                                        anchors.centerIn: parent
                                        name: "trending_up_rounded"
                                        size: 26
                                        color: "white"
                                        mirror: Qt.locale().textDirection === Qt.RightToLeft
                                    }
                                }
                            }
                        }

                        // Key figures: 4 a row from 900 wide, else 2
                        Flow {
                            id: tiles
                            objectName: "keyFigures"
                            Layout.fillWidth: true
                            spacing: 12
                            readonly property int perRow: width >= 900 ? 4 : 2
                            readonly property real tileWidth: (width - (perRow - 1) * 12) / perRow
                            readonly property real tileHeight: width >= 600 ? 92 : 104
                            KeyFigureTile {
                                objectName: "ordersTile"
                                tip: screen.view.tips.orders
                                change: Comparison.changes.orders
                                width: tiles.tileWidth; height: tiles.tileHeight
                                label: "Orders"; iconName: "receipt_long_outlined"; tone: Theme.accent
                                value: screen.view.ordersText
                            }
                            KeyFigureTile {
                                objectName: "subtotalTile"
                                tip: screen.view.tips.subtotal
                                change: Comparison.changes.subtotal
                                width: tiles.tileWidth; height: tiles.tileHeight
                                label: "Subtotal"; iconName: "payments_outlined"; tone: Theme.secondaryAccent
                                value: screen.view.subtotalText
                            }
                            KeyFigureTile {
                                objectName: "discountsTile"
                                tip: screen.view.tips.discounts
                                change: Comparison.changes.discounts
                                width: tiles.tileWidth; height: tiles.tileHeight
                                label: "Discounts"; iconName: "remove_circle_outline"; tone: Theme.warning
                                value: screen.view.discountsText
                            }
                            KeyFigureTile {
                                objectName: "refundsTile"
                                tip: screen.view.tips.refunds
                                change: Comparison.changes.refunds
                                width: tiles.tileWidth; height: tiles.tileHeight
                                label: "Refunds"; iconName: "keyboard_return_outlined"; tone: Theme.alert
                                value: screen.view.refundsText
                            }
                        }

                        SalesChartCard {
                            objectName: "chartCard"
                            Layout.fillWidth: true
                            view: screen.view
                        }
                    }

                    SalesBreakdownCard {
                        objectName: "salesBreakdownCard"
                        Layout.fillWidth: true
                        Layout.topMargin: 12
                        subtitle: screen.view.chartSubtitle
                    }

                    // Every branch's figures side by side, with all branches in scope
                    BranchesCard {
                        objectName: "branchesCard"
                        Layout.fillWidth: true
                        Layout.topMargin: visible ? 20 : 0
                        visible: Branches.shown && screen.view.summaryLoad.status !== LoadState.Failed
                        branches: Branches
                        tips: screen.view.tips
                        // The branch's own figures are at the top of the page.
                        onChosen: task => {
                            page.contentY = 0
                            // A branch gone from the list meanwhile chose nothing.
                            task.then(result => { if (result.text.length > 0) Notices.show(result.text) })
                        }
                    }

                    Item { implicitHeight: 20 }

                    // Top products
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        AppText {
                            text: "Top Products"
                            textStyle: Theme.titleMedium
                            weight: 800
                            color: Theme.strongText
                        }
                        AppText {
                            objectName: "productsCaption"
                            visible: text.length > 0
                            text: screen.view.productsCaption
                            textStyle: Theme.labelMedium
                            color: Theme.mutedText
                            Accessible.description: "No products were sold in the data range, so the best sellers of all time are shown"
                        }
                        Item { Layout.fillWidth: true }
                    }
                    Item { implicitHeight: 10 }
                    DashboardErrorCard {
                        objectName: "productsError"
                        Layout.fillWidth: true
                        load: screen.view.productsLoad
                        retryName: "Retry top products"
                    }
                    SectionCard {
                        objectName: "productsCard"
                        Layout.fillWidth: true
                        visible: screen.view.productsLoad.status !== LoadState.Failed && screen.view.products.length > 0
                        insets: 0
                        Column {
                            anchors.left: parent.left
                            anchors.right: parent.right
                            Repeater {
                                model: screen.view.products
                                delegate: TopProductRow { width: parent ? parent.width : 0 }
                            }
                        }
                    }
                    SectionCard {
                        objectName: "productsEmpty"
                        Layout.fillWidth: true
                        visible: screen.view.productsLoad.status !== LoadState.Failed && screen.view.products.length === 0
                        AppText {
                            anchors.left: parent.left
                            anchors.right: parent.right
                            horizontalAlignment: Text.AlignHCenter
                            text: "No product sales found"
                            color: Theme.mutedText
                        }
                    }
                }
            }

            BusyIndicator {
                objectName: "pullIndicator"
                anchors.horizontalCenter: parent.horizontalCenter
                y: 40
                width: 36
                height: 36
                visible: screen.pulling
                running: visible
            }
        }
    }
}
