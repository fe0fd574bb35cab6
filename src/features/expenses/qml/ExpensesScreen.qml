import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnvale.Theme
import Tarnvale.Expenses

// /expenses: the total and the history of the expenses of the scope.
Rectangle {
    id: screen
    objectName: "expensesScreen"
    color: Theme.background

    readonly property var view: Expenses

    Component.onCompleted: screen.view.load.watch()

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        AppTopBar {
            Layout.fillWidth: true
            title: "Expenses"
            loads: [screen.view.load]
            TopBarButton {
                objectName: "refreshButton"
                iconName: "refresh"
                tip: "Refresh expenses"
                onClicked: screen.view.load.reload()
            }
        }

        LoadFrame {
            id: frame
            Layout.fillWidth: true
            Layout.fillHeight: true
            load: screen.view.load
            name: "expenses"
            empty: list.count === 0
            emptyText: "No expenses found"

            ListView {
                id: list
                objectName: "expensesList"
                anchors.fill: parent
                visible: frame.showsContent
                model: screen.view.model
                PlaceKeeper { view: list } // a refresh keeps the card being read where it is
                PullToRefresh { view: list; loadFrame: frame }
                spacing: 12
                topMargin: 16
                bottomMargin: 16
                clip: true
                reuseItems: true
                ScrollBar.vertical: ScrollBar {}
                // Nothing in the list acts: Tab stops at the list, and the
                // arrows, page keys, Home and End scroll it.
                activeFocusOnTab: true
                keyNavigationEnabled: false
                Accessible.role: Accessible.List
                Accessible.name: "Expenses"
                Keys.onPressed: event => {
                    const last = Math.max(list.originY - list.topMargin, list.originY + list.contentHeight + list.bottomMargin - list.height)
                    const steps = { [Qt.Key_Up]: -60, [Qt.Key_Down]: 60, [Qt.Key_PageUp]: -0.9 * list.height,
                                    [Qt.Key_PageDown]: 0.9 * list.height, [Qt.Key_Home]: -Infinity, [Qt.Key_End]: Infinity }
                    if (!(event.key in steps)) {
                        event.accepted = false
                        return
                    }
                    list.contentY = Math.max(list.originY - list.topMargin, Math.min(last, list.contentY + steps[event.key]))
                }
                header: ExpensesHeader {
                    width: list.width - 32
                    x: 16
                    totalText: screen.view.totalText
                    entriesText: screen.view.entriesText
                    caption: screen.view.caption
                }
                delegate: ExpenseCard { width: list.width - 32; x: 16 }
            }
            // The list has the keyboard: its frame says so.
            Rectangle {
                objectName: "listFocusRing"
                anchors.fill: list
                anchors.margins: 2
                radius: 8
                color: "transparent"
                border.width: 2
                border.color: Theme.accent
                visible: list.visible && list.activeFocus
            }
        }
    }
}
