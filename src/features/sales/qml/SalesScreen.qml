import QtQuick
import QtQuick.Controls
import Qt.labs.platform as Platform
import QtQuick.Layouts
import Tarnvale.Theme
import Tarnvale.Sales

// /sales: the sales of the scope and window, searched and filtered, with
// their total; a card opens a sale's details. Ctrl+E exports the sales
// shown.
Rectangle {
    id: screen
    objectName: "salesScreen"
    color: Theme.background

    readonly property var sales: Sales
    readonly property alias detailsSheet: details
    readonly property bool pulling: frame.pulling
    signal exportAsked()

    function openDetails(row) { details.show(screen.sales.get(row)) }
    function askExport() {
        if (screen.sales.filteredCount === 0)
            return
        screen.exportAsked()
        saveDialog.open()
    }
    function exportTo(file) {
        screen.sales.exportCsv(file).then(result => Notices.show(result.text, screen))
    }
    function pull() { frame.pull() }

    // Search and filters live with the screen: a new sign-in starts clean.
    Component.onCompleted: {
        sales.clearAll()
        sales.load.watch()
    }

    Shortcut { sequence: "Ctrl+E"; enabled: screen.visible; onActivated: screen.askExport() }

    // The system's save dialog (the widgets one where the platform has none).
    Platform.FileDialog {
        id: saveDialog
        objectName: "saveDialog"
        title: "Export sales"
        fileMode: Platform.FileDialog.SaveFile
        defaultSuffix: "csv"
        nameFilters: ["CSV files (*.csv)"]
        folder: Platform.StandardPaths.writableLocation(Platform.StandardPaths.DocumentsLocation)
        currentFile: folder + "/" + screen.sales.suggestedFileName()
        onAccepted: screen.exportTo(file)
    }

    SaleDetailsSheet { id: details; parent: Overlay.overlay }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        AppTopBar {
            Layout.fillWidth: true
            title: "Sales"
            loads: [screen.sales.load]
            TopBarButton {
                objectName: "refreshButton"
                iconName: "refresh"
                tip: "Refresh sales"
                onClicked: screen.sales.load.reload()
            }
        }

        LoadFrame {
            id: frame
            Layout.fillWidth: true
            Layout.fillHeight: true
            load: screen.sales.load
            name: "sales"
            empty: screen.sales.loadedCount === 0
            emptyText: "No sales found"
            emptyColor: Theme.mutedText
            errorColor: Theme.strongText

            GridView {
                id: grid
                objectName: "salesGrid"
                anchors.fill: parent
                visible: frame.showsContent
                clip: true

                readonly property real inset: width >= 900 ? 24 : 16
                readonly property int columns: width >= 1180 ? 3 : width >= 760 ? 2 : 1
                readonly property real cardWidth: (width - 2 * inset - (columns - 1) * 12) / columns
                readonly property real cardHeight: columns === 1 ? 198 : 184

                // Whether the owner has scrolled the page.
                property bool scrolled: false
                onMovementStarted: scrolled = true

                // A refresh keeps the card being read where it is.
                PlaceKeeper { view: grid }
                PullToRefresh { view: grid; loadFrame: frame }
                // The cards are one stop of Tab; the arrows go on from there.
                RowKeys { id: rowKeys; view: grid }
                KeepInView { flickable: grid }

                cellWidth: cardWidth + 12
                cellHeight: cardHeight + 12
                model: screen.sales.model
                // No current card: a current item would take the keyboard
                // focus from the search field at every keystroke.
                currentIndex: -1
                ScrollBar.vertical: ScrollBar {}

                header: Item {
                    width: grid.width
                    height: top.implicitHeight + 16 + 10
                    // The view keeps its first card in place when the header
                    // grows; at the top of the page, the header shows whole.
                    onHeightChanged: if (!grid.scrolled) Qt.callLater(grid.positionViewAtBeginning)

                    ColumnLayout {
                        id: top
                        x: grid.inset
                        y: 16
                        width: grid.width - 2 * grid.inset
                        spacing: 0

                        SectionCard {
                            id: summary
                            objectName: "summaryCard"
                            Layout.fillWidth: true
                            Accessible.name: "Total sales, " + screen.sales.totalText + ", " + screen.sales.ordersText
                            fill: Theme.accent
                            leftPadding: 16
                            rightPadding: 16
                            topPadding: 14
                            bottomPadding: 14
                            readonly property bool side: width >= 560

                            GridLayout {
                                width: parent.width
                                columns: summary.side ? 2 : 1
                                columnSpacing: 16
                                rowSpacing: 12
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 6
                                    AppText {
                                        text: "Total sales"
                                        textStyle: ({ size: 12, line: 16, weight: 700 })
                                        color: Qt.rgba(1, 1, 1, 0.7)
                                    }
                                    AppText {
                                        objectName: "salesTotal"
                                        Layout.fillWidth: true
                                        text: screen.sales.totalText
                                        textStyle: Theme.headlineSmall
                                        weight: 900
                                        color: "white"
                                        maximumLineCount: 1
                                        fontSizeMode: Text.HorizontalFit
                                        minimumPixelSize: 10
                                    }
                                }
                                Rectangle {
                                    Layout.alignment: summary.side ? Qt.AlignVCenter : Qt.AlignLeft
                                    implicitWidth: ordersText.implicitWidth + 24
                                    implicitHeight: ordersText.implicitHeight + 18
                                    radius: 8
                                    color: Qt.rgba(1, 1, 1, 0.12)
                                    border.width: 1
                                    border.color: Qt.rgba(1, 1, 1, 0.18)
                                    AppText {
                                        id: ordersText
                                        objectName: "ordersChip"
                                        anchors.centerIn: parent
                                        text: screen.sales.ordersText
                                        textStyle: ({ size: 12, line: 16, weight: 800 })
                                        color: "white"
                                    }
                                }
                            }
                        }

                        SalesPanel {
                            objectName: "salesPanel"
                            Layout.fillWidth: true
                            Layout.topMargin: 12
                            onExportRequested: screen.askExport()
                        }

                        // "Sales history" and the caption pushed apart; the
                        // caption wraps below when both do not fit.
                        Item {
                            id: headerRow
                            Layout.fillWidth: true
                            Layout.topMargin: 12
                            readonly property bool fits: historyLabel.implicitWidth + caption.implicitWidth + 16 <= width
                            implicitHeight: fits ? Math.max(historyLabel.implicitHeight, caption.implicitHeight)
                                                 : historyLabel.implicitHeight + 6 + caption.implicitHeight
                            RowLayout {
                                id: historyLabel
                                spacing: 8
                                Rectangle { width: 8; height: 8; radius: 4; color: Theme.positive }
                                AppText { text: "Sales history"; weight: 800; color: Theme.strongText }
                            }
                            AppText {
                                id: caption
                                objectName: "refreshCaption"
                                x: headerRow.fits ? headerRow.width - width : 0
                                y: headerRow.fits ? (historyLabel.implicitHeight - height) / 2 : historyLabel.implicitHeight + 6
                                text: screen.sales.autoRefresh ? "Auto-refresh 10s" : "Pull to refresh"
                                textStyle: ({ size: 12, line: 16, weight: 600 })
                                color: Theme.mutedText
                            }
                        }

                        SectionCard {
                            objectName: "noMatch"
                            Layout.fillWidth: true
                            Layout.topMargin: 10
                            visible: screen.sales.filteredCount === 0
                            leftPadding: 16
                            rightPadding: 16
                            topPadding: 28
                            bottomPadding: 28
                            AppText {
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                wrapMode: Text.Wrap
                                text: "No sales match the current search or filters"
                                color: Theme.mutedText
                            }
                        }
                    }
                }

                // 16 below the last card: each cell already ends in its 12 px
                // gap, and the card for no matches in the header's 10.
                footer: Item { width: grid.width; height: grid.count > 0 ? 16 - 12 : 16 - 10 }

                delegate: Item {
                    id: cell
                    objectName: "saleCell"
                    required property int index
                    required property string invoice
                    required property string serialLabel
                    required property string paymentLabel
                    required property string paymentTone
                    required property string orderTypeLabel
                    required property bool refund
                    required property string dateTime
                    required property string detailLine
                    required property string totalText
                    required property string countText

                    width: grid.cellWidth
                    height: grid.cellHeight
                    readonly property Item keyTarget: saleCard.focusItem

                    SaleCard {
                        id: saleCard
                        objectName: "saleCard"
                        tabStop: rowKeys.isTabStop(cell.index)
                        Keys.onPressed: event => rowKeys.handle(event, cell.index)
                        onActiveFocusChanged: if (activeFocus) rowKeys.visited(cell.index)
                        x: grid.inset
                        width: grid.cardWidth
                        height: grid.cardHeight
                        invoice: cell.invoice
                        serialLabel: cell.serialLabel
                        paymentLabel: cell.paymentLabel
                        paymentTone: cell.paymentTone
                        orderTypeLabel: cell.orderTypeLabel
                        refund: cell.refund
                        dateTime: cell.dateTime
                        detailLine: cell.detailLine
                        totalText: cell.totalText
                        countText: cell.countText
                        tapAction: () => screen.openDetails(cell.index)
                    }
                }
            }
        }
    }
}
