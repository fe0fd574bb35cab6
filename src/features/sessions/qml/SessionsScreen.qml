import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnvale.Theme
import Tarnvale.Sessions

// /sessions: the shifts of the scope, their counters, and each shift's summary.
Rectangle {
    id: screen
    objectName: "sessionsScreen"
    color: Theme.background

    readonly property var view: Sessions
    readonly property bool pulling: frame.pulling
    // The summary sheet while it is open.
    property SessionSummarySheet sheet: null
    // The body's width decides between a grid of cards and one column.
    readonly property bool wide: width >= 900

    function pull() { frame.pull() }
    function openSummary(row) {
        const sheet = sheetComponent.createObject(Overlay.overlay, { row: row })
        screen.sheet = sheet
        sheet.open()
    }

    Component.onCompleted: screen.view.load.watch()
    // The sheet is the overlay's: it goes when the screen goes.
    Component.onDestruction: if (sheet) sheet.destroy()

    Component {
        id: sheetComponent
        SessionSummarySheet { objectName: "summarySheet" }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        AppTopBar {
            Layout.fillWidth: true
            title: "Sessions"
            loads: [screen.view.load]
            TopBarButton {
                objectName: "refreshButton"
                iconName: "refresh"
                tip: "Refresh sessions"
                onClicked: screen.view.load.reload()
            }
        }

        LoadFrame {
            id: frame
            Layout.fillWidth: true
            Layout.fillHeight: true
            load: screen.view.load
            name: "sessions"
            empty: screen.view.model.count === 0
            emptyText: "No sessions found for the selected branch"
                       + (screen.view.leftOutText.length > 0 ? "\n\n" + screen.view.leftOutText : "")
            emptyIcon: "history_toggle_off"

            Loader {
                anchors.fill: parent
                active: frame.showsContent
                sourceComponent: screen.wide ? gridComponent : columnComponent
            }
        }
    }

    Component {
        id: gridComponent
        GridView {
            id: grid
            objectName: "sessionsGrid"
            // The inner width g: the body less its insets; the cells carry
            // the 12 px gap on their right, so the view is 12 px wider.
            readonly property real inner: frame.width - 32
            readonly property int columns: Math.ceil(inner / (430 + 12))
            x: 16
            width: inner + 12
            height: frame.height
            topMargin: 16
            bottomMargin: 4
            clip: true
            model: screen.view.model
            PlaceKeeper { view: grid } // a refresh keeps the card being read where it is
            RowKeys { id: gridKeys; view: grid } // the cards are one stop of Tab; the arrows go on from there
            cellWidth: (inner + 12) / columns
            cellHeight: 158 + 12
            PullToRefresh { view: grid; loadFrame: frame }
            ScrollBar.vertical: ScrollBar {}
            header: Item {
                width: grid.inner
                height: gridHeader.height + 16
                SessionsHeader { id: gridHeader; width: parent.width }
            }
            delegate: Item {
                id: cell
                required property int index
                required property string title
                required property string cashier
                required property bool open
                required property string salesText
                required property string ordersText
                required property string durationText
                required property string startText
                width: grid.cellWidth
                height: grid.cellHeight
                readonly property Item keyTarget: gridCard.focusItem
                Component.onCompleted: screen.view.showing(cell.index)
                SessionCard {
                    id: gridCard
                    tabStop: gridKeys.isTabStop(cell.index)
                    Keys.onPressed: event => gridKeys.handle(event, cell.index)
                    onActiveFocusChanged: if (activeFocus) gridKeys.visited(cell.index)
                    width: cell.width - 12
                    height: 158
                    title: cell.title
                    cashier: cell.cashier
                    open: cell.open
                    salesText: cell.salesText
                    ordersText: cell.ordersText
                    durationText: cell.durationText
                    startText: cell.startText
                    tapAction: () => screen.openSummary(cell.index)
                }
            }
        }
    }

    Component {
        id: columnComponent
        ListView {
            id: column
            objectName: "sessionsColumn"
            width: frame.width
            height: frame.height
            topMargin: 16
            bottomMargin: 4
            clip: true
            model: screen.view.model
            PlaceKeeper { view: column }
            RowKeys { id: columnKeys; view: column }
            PullToRefresh { view: column; loadFrame: frame }
            ScrollBar.vertical: ScrollBar {}
            header: Item {
                width: column.width
                height: columnHeader.height + 16
                SessionsHeader { id: columnHeader; x: 16; width: parent.width - 32 }
            }
            delegate: Item {
                id: row
                required property int index
                required property string title
                required property string cashier
                required property bool open
                required property string salesText
                required property string ordersText
                required property string durationText
                required property string startText
                width: column.width
                height: card.height + 12
                readonly property Item keyTarget: card.focusItem
                Component.onCompleted: screen.view.showing(row.index)
                SessionCard {
                    id: card
                    tabStop: columnKeys.isTabStop(row.index)
                    Keys.onPressed: event => columnKeys.handle(event, row.index)
                    onActiveFocusChanged: if (activeFocus) columnKeys.visited(row.index)
                    x: 16
                    width: row.width - 32
                    title: row.title
                    cashier: row.cashier
                    open: row.open
                    salesText: row.salesText
                    ordersText: row.ordersText
                    durationText: row.durationText
                    startText: row.startText
                    tapAction: () => screen.openSummary(row.index)
                }
            }
        }
    }
}
