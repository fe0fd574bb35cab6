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
    property bool pulling: false

    function reload() { screen.view.reload() }

    Component.onCompleted: screen.view.watch()

    Shortcut {
        sequences: ["F5", "Ctrl+R"]
        enabled: screen.visible
        onActivated: screen.reload()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        AppTopBar {
            Layout.fillWidth: true
            title: "Expenses"
            TopBarButton {
                objectName: "refreshButton"
                iconName: "refresh"
                tip: "Refresh expenses"
                onClicked: screen.reload()
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                objectName: "expensesLoading"
                anchors.centerIn: parent
                visible: screen.view.status === 0
                running: visible
            }

            ColumnLayout {
                objectName: "expensesError"
                visible: screen.view.status === 2
                anchors.centerIn: parent
                width: parent.width - 48
                spacing: 12
                AppText {
                    objectName: "expensesErrorText"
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
                    onClicked: screen.reload()
                }
            }

            AppText {
                objectName: "expensesEmpty"
                anchors.centerIn: parent
                visible: screen.view.status === 1 && list.count === 0
                text: "No expenses found"
            }

            ListView {
                id: list
                objectName: "expensesList"
                anchors.fill: parent
                visible: screen.view.status === 1 && count > 0
                model: screen.view.model
                PlaceKeeper { view: list } // a refresh keeps the card being read where it is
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

                // A pull counts only when it starts with the list at its top.
                property bool pullFromTop: false
                onDragStarted: list.pullFromTop = list.atYBeginning
                onDragEnded: {
                    if (list.pullFromTop && !screen.pulling && list.contentY < -list.topMargin - 72) {
                        screen.pulling = true
                        screen.view.refreshAndWait().then(() => { screen.pulling = false })
                    }
                }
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
}
