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
    property bool pulling: false
    // The summary sheet while it is open.
    property SessionSummarySheet sheet: null
    // The body's width decides between a grid of cards and one column.
    readonly property bool wide: width >= 900

    function refresh() { return screen.view.refresh() }
    function pull() {
        if (screen.pulling)
            return
        screen.pulling = true
        screen.refresh().then(() => { screen.pulling = false })
    }
    function openSummary(row) {
        const sheet = sheetComponent.createObject(Overlay.overlay, { row: row })
        screen.sheet = sheet
        sheet.open()
    }

    Component.onCompleted: screen.view.watch()
    // The sheet is the overlay's: it goes when the screen goes.
    Component.onDestruction: if (sheet) sheet.destroy()

    Shortcut {
        sequences: ["F5", "Ctrl+R"]
        enabled: screen.visible
        onActivated: screen.refresh()
    }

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
            TopBarButton {
                objectName: "refreshButton"
                iconName: "refresh"
                tip: "Refresh sessions"
                onClicked: screen.refresh()
            }
        }

        Item {
            id: body
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                objectName: "sessionsLoading"
                anchors.centerIn: parent
                visible: screen.view.status === 0
                running: visible
            }

            ColumnLayout {
                objectName: "sessionsError"
                visible: screen.view.status === 2
                anchors.centerIn: parent
                width: parent.width - 48
                spacing: 12
                AppText {
                    objectName: "sessionsErrorText"
                    Layout.fillWidth: true
                    text: screen.view.errorText
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    lineHeightMode: Text.ProportionalHeight
                    lineHeight: 1.2
                }
                RaisedButton {
                    objectName: "retryButton"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.fillWidth: false
                    Layout.preferredWidth: 160
                    loading: screen.view.busy
                    text: "Retry"
                    onClicked: screen.refresh()
                }
            }

            Flickable {
                objectName: "sessionsEmpty"
                anchors.fill: parent
                visible: screen.view.status === 1 && screen.view.model.count === 0
                contentHeight: height + 1
                // A pull counts only when it starts with the list at its top.
                property bool pullFromTop: false
                onDragStarted: pullFromTop = atYBeginning
                onDragEnded: if (pullFromTop && contentY < -72) screen.pull()
                Column {
                    x: 24
                    width: parent.width - 48
                    topPadding: 24 + 120
                    spacing: 14
                    Icon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: "history_toggle_off"
                        size: 46
                        color: Theme.mutedText
                    }
                    AppText {
                        objectName: "sessionsEmptyText"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: "No sessions found for the selected branch"
                    }
                }
            }

            Loader {
                anchors.fill: parent
                active: screen.view.status === 1 && screen.view.model.count > 0
                sourceComponent: screen.wide ? gridComponent : columnComponent
            }

            Spinner {
                objectName: "pullIndicator"
                anchors.horizontalCenter: parent.horizontalCenter
                y: 40
                size: 36
                stroke: 2.5
                visible: screen.pulling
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
            readonly property real inner: body.width - 32
            readonly property int columns: Math.ceil(inner / (430 + 12))
            x: 16
            width: inner + 12
            height: body.height
            topMargin: 16
            bottomMargin: 4
            clip: true
            model: screen.view.model
            PlaceKeeper { view: grid } // a refresh keeps the card being read where it is
            RowKeys { id: gridKeys; view: grid } // the cards are one stop of Tab; the arrows go on from there
            cellWidth: (inner + 12) / columns
            cellHeight: 158 + 12
            property bool pullFromTop: false
            onDragStarted: grid.pullFromTop = grid.atYBeginning
            onDragEnded: if (grid.pullFromTop && grid.contentY < -grid.topMargin - 72) screen.pull()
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
            width: body.width
            height: body.height
            topMargin: 16
            bottomMargin: 4
            clip: true
            model: screen.view.model
            PlaceKeeper { view: column }
            RowKeys { id: columnKeys; view: column }
            property bool pullFromTop: false
            onDragStarted: column.pullFromTop = column.atYBeginning
            onDragEnded: if (column.pullFromTop && column.contentY < -column.topMargin - 72) screen.pull()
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
