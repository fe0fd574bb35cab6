import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnvale.Theme

// The branches of the company side by side: a table with one row per
// branch, sorted by the header chosen (Enter, Space or a click; again turns
// the direction). Choosing a row shows that branch only. Narrow, each row
// stacks its figures under the name and the header keeps three columns.
ColumnLayout {
    id: card

    property var branches: null // the Branches view
    // What the key figures count, over which window (the Dashboard's tips).
    property var tips: ({})
    readonly property bool narrow: width < 760
    // The columns, in the order of BranchColumn; `wide` ones only in the
    // wide table.
    readonly property var columns: [
        { label: "Branch", width: 0, narrowWidth: 0, wide: false, tip: "" },
        { label: "Net sales", width: 120, narrowWidth: 100, wide: false, tip: card.tips.netSales || "" },
        { label: "Orders", width: 72, wide: true, tip: card.tips.orders || "" },
        { label: "Average sale", width: 110, wide: true,
          tip: "Net sales divided by orders; -- for a branch without orders." },
        { label: "Refunds", width: 100, wide: true, tip: card.tips.refunds || "" },
        { label: "Share", width: 110, narrowWidth: 64, wide: false,
          tip: "The branch's part of all branches' net sales; -- when those come to 0 or less." },
        { label: "Till", width: 84, wide: true,
          tip: "Online: the branch's till was in touch in the last ten minutes, or says it is online." }
    ]
    // What a row shows for the moment its place is gone.
    readonly property var noRow: ({ branchId: "", name: "", listed: false, online: false, onlineText: "",
                                    netSalesText: "", ordersText: "", averageText: "", refundsText: "",
                                    shareText: "", shareFraction: 0, accessibleName: "" })
    function columnWidth(column) {
        const c = card.columns[column]
        return card.narrow && c.narrowWidth !== undefined ? c.narrowWidth : c.width
    }

    signal chosen(var task)

    spacing: 10

    component SortHeader: AbstractButton {
        id: header
        required property int column
        required property string label
        required property string tip
        readonly property bool sorted: card.branches && card.branches.sortColumn === column
        readonly property bool descending: sorted && card.branches.sortDescending

        objectName: "branchHeader" + column
        focusPolicy: Qt.StrongFocus
        Accessible.name: "Sort by " + label
                         + (sorted ? (descending ? ", sorted descending" : ", sorted ascending") : "")
        Accessible.description: tip
        ToolTip.visible: (hovered || visualFocus) && tip.length > 0
        ToolTip.text: tip
        ToolTip.delay: 500
        Keys.onReturnPressed: header.clicked()
        Keys.onEnterPressed: header.clicked()
        onClicked: card.branches.sortBy(column)
        implicitHeight: 36
        leftPadding: 8
        rightPadding: 8
        topPadding: 0
        bottomPadding: 0
        contentItem: AppText {
            objectName: "headerLabel"
            text: header.label + (header.sorted ? (header.descending ? " \u2193" : " \u2191") : "")
            textStyle: Theme.labelMedium
            weight: header.sorted ? 800 : 500
            color: header.sorted ? Theme.accent : Theme.mutedText
            horizontalAlignment: header.column === 0 ? Text.AlignLeft : Text.AlignRight
            verticalAlignment: Text.AlignVCenter
            maximumLineCount: 1
            elide: Text.ElideRight
        }
        background: Rectangle {
            radius: 6
            color: header.hovered ? Qt.rgba(0x1E / 255, 0x3A / 255, 0x8A / 255, 0.06) : "transparent"
        }
        FocusRing { control: header; gap: 0; radius: 6 }
    }

    component OnlineMark: Row {
        id: mark
        property bool online
        property bool withText: true
        objectName: "rowOnline"
        spacing: 6
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 8
            height: 8
            radius: 4
            color: mark.online ? Theme.online : Theme.alert
        }
        AppText {
            objectName: "onlineText"
            visible: mark.withText
            anchors.verticalCenter: parent.verticalCenter
            text: mark.online ? "Online" : "Offline"
            textStyle: Theme.labelMedium
            color: mark.online ? Theme.online : Theme.alert
        }
    }

    AppText {
        text: "Branches"
        textStyle: Theme.titleMedium
        weight: 800
        color: Theme.strongText
    }

    SectionCard {
        objectName: "branchesTable"
        Layout.fillWidth: true
        insets: 0

        Column {
            anchors.left: parent.left
            anchors.right: parent.right

            RowLayout {
                objectName: "branchHeaders"
                x: 8
                width: parent.width - 16
                height: 44
                spacing: 4
                Repeater {
                    model: card.columns
                    SortHeader {
                        required property int index
                        required property var modelData
                        column: index
                        label: modelData.label
                        tip: modelData.tip
                        visible: !card.narrow || !modelData.wide
                        Layout.fillWidth: modelData.width === 0
                        Layout.preferredWidth: modelData.width === 0 ? -1 : card.columnWidth(index)
                    }
                }
            }

            Repeater {
                objectName: "branchRows"
                // By count: new figures or a new order fill the rows in
                // place, so the row with the keyboard focus keeps it.
                model: card.branches ? card.branches.rows.length : 0
                delegate: AbstractButton {
                    id: row
                    required property int index
                    readonly property var modelData: card.branches.rows[index] || card.noRow

                    objectName: "branchFiguresRow" + index
                    width: parent ? parent.width : 0
                    implicitHeight: card.narrow ? 68 : 52
                    enabled: modelData.listed
                    focusPolicy: Qt.StrongFocus
                    padding: 0
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData.accessibleName
                    Accessible.description: "Shows this branch only"
                    Keys.onReturnPressed: row.clicked()
                    Keys.onEnterPressed: row.clicked()
                    onClicked: card.chosen(card.branches.chooseBranch(modelData.branchId))

                    background: Rectangle {
                        color: row.pressed ? Qt.rgba(0x1E / 255, 0x3A / 255, 0x8A / 255, 0.10)
                             : row.hovered ? Qt.rgba(0x1E / 255, 0x3A / 255, 0x8A / 255, 0.04) : "transparent"
                        Rectangle {
                            width: parent.width
                            height: 1
                            color: Theme.outlineVariant
                        }
                        Rectangle {
                            anchors.fill: parent
                            anchors.margins: 2
                            radius: 6
                            color: "transparent"
                            border.width: 2
                            border.color: Theme.accent
                            visible: row.visualFocus
                        }
                    }

                    contentItem: Item {
                        // Wide: one cell per column, under its header.
                        RowLayout {
                            visible: !card.narrow
                            anchors.fill: parent
                            anchors.leftMargin: 16
                            anchors.rightMargin: 16
                            spacing: 4
                            AppText {
                                objectName: "rowName"
                                Layout.fillWidth: true
                                text: row.modelData.name
                                textStyle: Theme.bodyLarge
                                color: Theme.strongText
                                maximumLineCount: 1
                                elide: Text.ElideRight
                            }
                            AppText {
                                objectName: "rowNetSales"
                                Layout.preferredWidth: 120
                                horizontalAlignment: Text.AlignRight
                                text: row.modelData.netSalesText
                                weight: 800
                                color: Theme.strongText
                            }
                            AppText {
                                objectName: "rowOrders"
                                Layout.preferredWidth: 72
                                horizontalAlignment: Text.AlignRight
                                text: row.modelData.ordersText
                                color: Theme.strongText
                            }
                            AppText {
                                objectName: "rowAverage"
                                Layout.preferredWidth: 110
                                horizontalAlignment: Text.AlignRight
                                text: row.modelData.averageText
                                color: Theme.strongText
                            }
                            AppText {
                                objectName: "rowRefunds"
                                Layout.preferredWidth: 100
                                horizontalAlignment: Text.AlignRight
                                text: row.modelData.refundsText
                                color: Theme.strongText
                            }
                            Item {
                                Layout.preferredWidth: 110
                                Layout.fillHeight: true
                                AppText {
                                    objectName: "rowShare"
                                    anchors.right: parent.right
                                    anchors.verticalCenter: parent.verticalCenter
                                    anchors.verticalCenterOffset: -5
                                    text: row.modelData.shareText
                                    color: Theme.strongText
                                }
                                Rectangle {
                                    anchors.right: parent.right
                                    anchors.top: parent.verticalCenter
                                    anchors.topMargin: 8
                                    width: 64
                                    height: 3
                                    radius: 1.5
                                    color: Theme.surfaceContainerHigh
                                    Rectangle {
                                        anchors.right: parent.right
                                        width: parent.width * row.modelData.shareFraction
                                        height: parent.height
                                        radius: parent.radius
                                        color: Theme.secondaryAccent
                                    }
                                }
                            }
                            Item {
                                Layout.preferredWidth: 84
                                Layout.fillHeight: true
                                OnlineMark {
                                    anchors.right: parent.right
                                    anchors.verticalCenter: parent.verticalCenter
                                    online: row.modelData.online
                                }
                            }
                        }

                        // Narrow: the name and net sales, the other figures under them.
                        ColumnLayout {
                            visible: card.narrow
                            anchors.fill: parent
                            anchors.leftMargin: 16
                            anchors.rightMargin: 16
                            anchors.topMargin: 8
                            anchors.bottomMargin: 10
                            spacing: 2
                            RowLayout {
                                Layout.fillWidth: true
                                spacing: 8
                                OnlineMark {
                                    online: row.modelData.online
                                    withText: false
                                }
                                AppText {
                                    objectName: "rowNameNarrow"
                                    Layout.fillWidth: true
                                    text: row.modelData.name
                                    textStyle: Theme.bodyLarge
                                    color: Theme.strongText
                                    maximumLineCount: 1
                                    elide: Text.ElideRight
                                }
                                AppText {
                                    Layout.preferredWidth: card.columnWidth(1) - 8
                                    horizontalAlignment: Text.AlignRight
                                    text: row.modelData.netSalesText
                                    weight: 800
                                    color: Theme.strongText
                                }
                                AppText {
                                    Layout.preferredWidth: card.columnWidth(5) - 4
                                    horizontalAlignment: Text.AlignRight
                                    text: row.modelData.shareText
                                    weight: 700
                                    color: Theme.mutedText
                                }
                            }
                            AppText {
                                objectName: "rowDetailsNarrow"
                                Layout.fillWidth: true
                                Layout.leftMargin: 16
                                text: row.modelData.ordersText + " orders \u00b7 avg " + row.modelData.averageText
                                      + " \u00b7 refunds " + row.modelData.refundsText
                                      + " \u00b7 " + row.modelData.onlineText
                                textStyle: Theme.bodySmall
                                color: Theme.mutedText
                                maximumLineCount: 1
                                elide: Text.ElideRight
                            }
                        }
                    }
                }
            }
        }
    }
}
