import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnvale.Theme
import Tarnvale.Company

// /company-selection: a company, then one of its branches or all of them.
Rectangle {
    id: screen
    objectName: "companySelectionScreen"
    color: Theme.background

    readonly property var scope: Scope

    Timer {
        interval: 0
        running: true
        onTriggered: screen.scope.loadCompanies()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        AppTopBar {
            Layout.fillWidth: true
            title: screen.scope.hasCompany ? "Select Branch" : "Select Company"
            showLeading: screen.scope.hasCompany
            leading: ToolButton {
                objectName: "backToCompanies"
                ToolTip.visible: hovered || visualFocus
                ToolTip.text: "Back to companies"
                Accessible.name: "Back to companies"
                visible: screen.scope.hasCompany
                contentItem: Icon { name: "arrow_back"; size: 24; color: Theme.strongText; mirror: Qt.locale().textDirection === Qt.RightToLeft }
                onClicked: screen.scope.clearCompany()
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                anchors.centerIn: parent
                running: screen.scope.loading
                visible: running
            }

            ColumnLayout {
                objectName: "errorView"
                visible: !screen.scope.loading && screen.scope.errorMessage.length > 0
                anchors.centerIn: parent
                width: parent.width - 48
                spacing: 12
                AppText {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: screen.scope.errorMessage
                    wrapMode: Text.Wrap
                }
                Button {
                    objectName: "retryButton"
                    Layout.alignment: Qt.AlignHCenter
                    text: "Retry"
                    onClicked: screen.scope.loadCompanies()
                }
            }

            readonly property bool showLists: !screen.scope.loading && screen.scope.errorMessage.length === 0

            // Companies.
            AppText {
                anchors.centerIn: parent
                visible: parent.showLists && !screen.scope.hasCompany && screen.scope.companies.length === 0
                text: "No companies found"
                color: Theme.mutedText
            }
            ListView {
                id: companyList
                objectName: "companyList"
                anchors.fill: parent
                anchors.margins: 16
                visible: parent.showLists && !screen.scope.hasCompany
                spacing: 12
                clip: true
                model: screen.scope.companies
                // The companies are one stop of Tab; the arrows go on from there.
                RowKeys { id: companyKeys; view: companyList }
                delegate: SectionCard {
                    required property int index
                    required property var modelData
                    readonly property Item keyTarget: focusItem
                    tabStop: companyKeys.isTabStop(index)
                    Keys.onPressed: event => companyKeys.handle(event, index)
                    onActiveFocusChanged: if (activeFocus) companyKeys.visited(index)
                    objectName: "company" + index
                    width: ListView.view.width
                    tapAction: () => screen.scope.selectCompanyAt(index)
                    Accessible.name: modelData.name
                    Accessible.description: modelData.codeText
                    RowLayout {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        spacing: 16
                        Rectangle {
                            width: 40
                            height: 40
                            radius: 20
                            color: Qt.rgba(0x1E / 255, 0x3A / 255, 0x8A / 255, 0.10)
                            AppText { objectName: "companyInitial"; anchors.centerIn: parent; text: modelData.initial; weight: 700; color: Theme.accent }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            AppText { objectName: "companyName"; Layout.fillWidth: true; text: modelData.name; font: Theme.font({ size: 16, weight: 700, spacing: 0 }); color: Theme.strongText; elide: Text.ElideRight }
                            AppText { Layout.fillWidth: true; text: modelData.codeText; font: Theme.font({ size: 14, weight: 400, spacing: 0 }); color: Theme.mutedText }
                        }
                        Icon { name: "chevron_right"; color: Theme.mutedText; mirror: Qt.locale().textDirection === Qt.RightToLeft }
                    }
                }
            }

            // Branches.
            AppText {
                anchors.centerIn: parent
                visible: parent.showLists && screen.scope.hasCompany && screen.scope.branches.length === 0
                text: "No branches found"
                color: Theme.mutedText
            }
            ListView {
                id: branchList
                objectName: "branchList"
                anchors.fill: parent
                anchors.margins: 16
                visible: parent.showLists && screen.scope.hasCompany && screen.scope.branches.length > 0
                spacing: 12
                clip: true
                header: Item {
                    width: ListView.view.width
                    height: allCard.implicitHeight + 12
                    SectionCard {
                        id: allCard
                        objectName: "allBranchesCard"
                        width: parent.width
                        fill: screen.scope.allBranches ? Qt.rgba(0x1E / 255, 0x3A / 255, 0x8A / 255, 0.05) : Theme.surface
                        tapAction: () => screen.scope.selectAllBranches()
                        actionRole: Accessible.RadioButton
                        checked: screen.scope.allBranches
                        Accessible.name: "All branches"
                        Accessible.description: "Show combined company data"
                        RowLayout {
                            anchors.left: parent.left
                            anchors.right: parent.right
                            spacing: 16
                            RadioMark { selected: screen.scope.allBranches }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                AppText { text: "All branches"; weight: 700; color: Theme.strongText }
                                AppText { text: "Show combined company data"; font: Theme.font({ size: 12, weight: 400, spacing: 0 }); color: Theme.mutedText }
                            }
                        }
                    }
                }
                model: screen.scope.branches
                RowKeys { id: branchKeys; view: branchList }
                delegate: SectionCard {
                    required property int index
                    required property var modelData
                    readonly property Item keyTarget: focusItem
                    tabStop: branchKeys.isTabStop(index)
                    Keys.onPressed: event => branchKeys.handle(event, index)
                    onActiveFocusChanged: if (activeFocus) branchKeys.visited(index)
                    objectName: "branch" + index
                    width: ListView.view.width
                    fill: modelData.selected ? Qt.rgba(0x1E / 255, 0x3A / 255, 0x8A / 255, 0.05) : Theme.surface
                    tapAction: () => screen.scope.selectBranchAt(index)
                    actionRole: Accessible.RadioButton
                    checked: modelData.selected
                    Accessible.name: modelData.name
                    Accessible.description: modelData.desktopLine
                    RowLayout {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        spacing: 0
                        RadioMark { selected: modelData.selected }
                        ColumnLayout {
                            Layout.fillWidth: true
                            Layout.leftMargin: 16
                            spacing: 2
                            AppText {
                                Layout.fillWidth: true
                                text: modelData.name
                                weight: modelData.selected ? 700 : 400
                                color: modelData.selected ? Theme.accent : Theme.strongText
                                elide: Text.ElideRight
                            }
                            AppText {
                                visible: modelData.desktopLine.length > 0
                                text: modelData.desktopLine
                                font: Theme.font({ size: 12, weight: 400, spacing: 0 })
                                color: Theme.mutedText
                            }
                        }
                        BranchStatusBadge {
                            objectName: "statusBadge"
                            Layout.leftMargin: 12
                            online: modelData.online
                        }
                    }
                }
            }
        }

        RaisedButton {
            objectName: "continueButton"
            visible: screen.scope.complete
            Layout.margins: 16
            text: "Continue to Dashboard"
            onClicked: App.router.navigate("/dashboard")
        }
    }
}
