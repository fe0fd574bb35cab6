import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnvale.Theme
import Tarnvale.Company

// "Company & Branch": a modal bottom sheet that applies each choice at once.
Drawer {
    id: panel
    objectName: "scopePanel"
    edge: Qt.BottomEdge
    dragMargin: 0 // opened from its row only, never by dragging the window's edge
    modal: true
    width: parent ? parent.width : 600
    height: Math.min(parent ? parent.height : 800, content.implicitHeight + 38 + 40)

    readonly property var scope: Scope

    onOpened: panel.scope.loadForPanel()
    // The keyboard goes back where it was when the panel closes.
    property Item returnFocus: null
    onAboutToShow: returnFocus = parent ? parent.Window.activeFocusItem : null
    onAboutToHide: if (returnFocus) returnFocus.forceActiveFocus()
    // Once more when closed: the drawer's own closing moves the focus too.
    onClosed: {
        if (returnFocus)
            returnFocus.forceActiveFocus()
        returnFocus = null
    }

    function finish(task, close) {
        task.then(result => {
            if (!panel.visible)
                return
            if (close)
                panel.close()
            Notices.show(result.text, close ? null : panel.contentItem)
        })
    }

    background: Rectangle {
        color: Theme.surfaceContainerLow
        radius: Theme.sheetRadius
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: parent.radius; color: parent.color }
        Rectangle {
            width: 32
            height: 4
            radius: 2
            color: Theme.outlineVariant
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            anchors.topMargin: 8
        }
    }

    Flickable {
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        anchors.topMargin: 18
        anchors.bottomMargin: 20
        contentHeight: content.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        KeepInView {}

        ColumnLayout {
            id: content
            width: parent.width
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                AppText { Layout.fillWidth: true; text: "Company & Branch"; textStyle: Theme.titleLarge; weight: 900; color: Theme.strongText }
                ToolButton {
                    objectName: "closePanel"
                    ToolTip.visible: hovered || visualFocus
                    ToolTip.text: "Close"
                    Accessible.name: "Close"
                    contentItem: Icon { name: "close"; size: 24; color: Theme.strongText }
                    onClicked: panel.close()
                }
            }
            Item { implicitHeight: 4 }
            AppText {
                Layout.fillWidth: true
                text: "Choose the company and branch that power Dashboard, Sales, Expenses, and reports."
                color: Theme.mutedText
                wrapMode: Text.Wrap
            }
            Item { implicitHeight: 18 }

            Item {
                visible: panel.scope.loading
                Layout.fillWidth: true
                implicitHeight: 120
                BusyIndicator { anchors.centerIn: parent; running: parent.visible }
            }

            // A failed load says why, in one line, with a way to try again.
            RowLayout {
                objectName: "scopeError"
                visible: !panel.scope.loading && panel.scope.errorMessage.length > 0
                Layout.fillWidth: true
                Layout.bottomMargin: 12
                spacing: 12
                AppText {
                    objectName: "scopeErrorText"
                    Layout.fillWidth: true
                    text: panel.scope.errorMessage
                    color: Theme.negative
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                }
                Button {
                    objectName: "scopeRetry"
                    text: "Retry"
                    onClicked: panel.scope.loadCompanies()
                }
            }

            ColumnLayout {
                visible: !panel.scope.loading
                Layout.fillWidth: true
                spacing: 0

                AppText { text: "Company"; weight: 800; color: Theme.mutedText }
                Repeater {
                    model: panel.scope.companies
                    ChoiceRow {
                        required property int index
                        required property var modelData
                        objectName: "companyRow" + index
                        Layout.fillWidth: true
                        Layout.topMargin: index === 0 ? 8 : 10
                        title: modelData.name
                        subtitle: modelData.subtitle
                        iconName: "business_outlined"
                        selected: modelData.selected
                        onChosen: panel.finish(panel.scope.chooseCompanyAt(index), false)
                    }
                }
                AppText {
                    objectName: "selectCompanyFirst"
                    visible: !panel.scope.hasCompany
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: panel.scope.companies.length > 0 ? 4 : 8 + 4
                    text: "Select a company first"
                    color: Theme.mutedText
                }

                AppText {
                    visible: panel.scope.hasCompany
                    Layout.topMargin: 8
                    text: "Branch"
                    weight: 800
                    color: Theme.mutedText
                }
                ChoiceRow {
                    objectName: "allBranchesRow"
                    visible: panel.scope.hasCompany
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    title: "All branches"
                    subtitle: panel.scope.companyName
                    iconName: "all_inclusive_rounded"
                    selected: panel.scope.allBranches
                    onChosen: panel.finish(panel.scope.chooseAllBranches(), true)
                }
                Repeater {
                    model: panel.scope.hasCompany ? panel.scope.branches : []
                    ChoiceRow {
                        required property int index
                        required property var modelData
                        objectName: "branchRow" + index
                        Layout.fillWidth: true
                        Layout.topMargin: 10
                        title: modelData.name
                        subtitle: modelData.subtitle
                        iconName: "storefront_outlined"
                        selected: modelData.selectedInPanel
                        onChosen: panel.finish(panel.scope.chooseBranchAt(index), true)
                    }
                }
            }
        }
    }
}
