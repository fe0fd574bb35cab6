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
    // Back to what opened it, or to the window when that has gone meanwhile.
    function giveBackFocus() {
        if (returnFocus && returnFocus.visible && returnFocus.enabled)
            returnFocus.forceActiveFocus()
        else if (parent && parent.Window.contentItem)
            parent.Window.contentItem.forceActiveFocus()
    }
    onAboutToHide: giveBackFocus()
    // Once more when closed: the drawer's own closing moves the focus too.
    onClosed: {
        giveBackFocus()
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

            // The rows come anew whenever the companies or branches do, also
            // while the panel is closed: a positioner takes that in its
            // stride, where a layout kept rows it no longer had and failed
            // at the window's next resize.
            Column {
                visible: !panel.scope.loading
                Layout.fillWidth: true
                spacing: 0

                AppText { text: "Company"; weight: 800; color: Theme.mutedText }
                Repeater {
                    model: panel.scope.companies
                    Item {
                        id: companySlot
                        required property int index
                        required property var modelData
                        width: parent ? parent.width : 0
                        height: companyRow.height + companyRow.y
                        ChoiceRow {
                            id: companyRow
                            objectName: "companyRow" + companySlot.index
                            y: companySlot.index === 0 ? 8 : 10
                            width: parent.width
                            title: companySlot.modelData.name
                            subtitle: companySlot.modelData.subtitle
                            iconName: "business_outlined"
                            selected: companySlot.modelData.selected
                            onChosen: panel.finish(panel.scope.chooseCompanyAt(companySlot.index), false)
                        }
                    }
                }
                Item {
                    visible: !panel.scope.hasCompany
                    width: parent.width
                    height: selectFirst.height + selectFirst.y
                    AppText {
                        id: selectFirst
                        objectName: "selectCompanyFirst"
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: panel.scope.companies.length > 0 ? 4 : 8 + 4
                        text: "Select a company first"
                        color: Theme.mutedText
                    }
                }

                Item {
                    visible: panel.scope.hasCompany
                    width: parent.width
                    height: branchLabel.height + 8
                    AppText {
                        id: branchLabel
                        y: 8
                        text: "Branch"
                        weight: 800
                        color: Theme.mutedText
                    }
                }
                Item {
                    visible: panel.scope.hasCompany
                    width: parent.width
                    height: allRow.height + 8
                    ChoiceRow {
                        id: allRow
                        objectName: "allBranchesRow"
                        y: 8
                        width: parent.width
                        title: "All branches"
                        subtitle: panel.scope.companyName
                        iconName: "all_inclusive_rounded"
                        selected: panel.scope.allBranches
                        onChosen: panel.finish(panel.scope.chooseAllBranches(), true)
                    }
                }
                Repeater {
                    model: panel.scope.hasCompany ? panel.scope.branches : []
                    Item {
                        id: branchSlot
                        required property int index
                        required property var modelData
                        width: parent ? parent.width : 0
                        height: branchRow.height + 10
                        ChoiceRow {
                            id: branchRow
                            objectName: "branchRow" + branchSlot.index
                            y: 10
                            width: parent.width
                            title: branchSlot.modelData.name
                            subtitle: branchSlot.modelData.subtitle
                            iconName: "storefront_outlined"
                            selected: branchSlot.modelData.selectedInPanel
                            onChosen: panel.finish(panel.scope.chooseBranchAt(branchSlot.index), true)
                        }
                    }
                }
            }
        }
    }
}
