import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnvale.Theme
import Tarnvale.Company

// /company: every company with its join code and every branch till with
// its live state; refreshes itself every 15 seconds from its first showing
// until the shell is left.
Rectangle {
    id: screen
    objectName: "companyScreen"
    color: Theme.background

    readonly property var overview: CompanyOverview
    property alias refreshTimer: refreshTimer
    property bool pulling: false

    function openCreate() { addSheet.openEmpty() }

    function copy(code) {
        const notice = screen.overview.copyCode(code)
        if (notice.length > 0)
            Notices.show(notice, screen)
    }

    // Once the first frame is on its way: watch the sales and refresh.
    Timer { interval: 0; running: true; onTriggered: screen.overview.start() }

    // As on the other data screens: loads again, keeping what is shown.
    Shortcut {
        sequences: ["F5", "Ctrl+R"]
        enabled: screen.visible
        onActivated: screen.overview.load.reload()
    }

    Timer {
        id: refreshTimer
        interval: 15000
        repeat: true
        running: true
        onTriggered: screen.overview.tick()
    }

    AddCompanySheet {
        id: addSheet
        parent: Overlay.overlay
        // The new company becomes the scope of every screen: say so.
        onSubmitted: name => screen.overview.createCompany(name).then(result => {
            if (result.ok && result.text.length > 0)
                Notices.show(result.text)
        })
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        AppTopBar {
            Layout.fillWidth: true
            title: "Companies"
            loads: [screen.overview.load]
            showsScope: false
            TopBarButton {
                objectName: "refreshCompaniesButton"
                iconName: "refresh"
                tip: "Refresh"
                onClicked: screen.overview.refresh(true)
            }
            TopBarButton {
                objectName: "createCompanyButton"
                iconName: "add_business_outlined"
                tip: "Create company"
                onClicked: screen.openCreate()
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                objectName: "companiesLoading"
                anchors.centerIn: parent
                running: screen.overview.loading
                visible: running
            }

            ColumnLayout {
                objectName: "errorView"
                visible: !screen.overview.loading && screen.overview.errorMessage.length > 0
                anchors.centerIn: parent
                width: parent.width - 48
                spacing: 12
                AppText {
                    objectName: "errorText"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: screen.overview.errorMessage
                    wrapMode: Text.Wrap
                }
                Button {
                    objectName: "retryButton"
                    Layout.alignment: Qt.AlignHCenter
                    text: "Retry"
                    onClicked: screen.overview.refresh(true)
                }
            }

            // A refresh that failed after the companies were shown: they
            // stay, and this says why and from when, with Retry.
            StaleNotice {
                id: staleNotice
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: visible ? 16 : 0
                anchors.bottomMargin: 0
                loads: [screen.overview.load]
                visible: staleLoad !== null && !screen.overview.loading
            }

            Flickable {
                id: flick
                objectName: "companyList"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: staleNotice.bottom
                anchors.bottom: parent.bottom
                visible: !screen.overview.loading && screen.overview.errorMessage.length === 0
                contentHeight: column.implicitHeight + 32 + (screen.overview.branchCount > 0 ? 12 : 0) // 12 below the last branch card
                clip: true
                // The bar runs in the right margin, clear of the cards.
                ScrollBar.vertical: ScrollBar { objectName: "companyScrollBar" }
                KeepInView {}

                // Pull-to-refresh: a pull past 72 pixels refreshes in place.
                onContentYChanged: {
                    if (!screen.pulling && dragging && contentY < -72) {
                        screen.pulling = true
                        screen.overview.refresh(false)
                    }
                }
                onDraggingChanged: if (!dragging) screen.pulling = false

                ColumnLayout {
                    id: column
                    x: 16
                    y: 16
                    // 16 on the left; on the right the scroll bar's width
                    // and a gap of 8, whether the bar shows or not.
                    width: flick.width - 40
                    spacing: 0

                    GridLayout {
                        Layout.fillWidth: true
                        columns: 2
                        rowSpacing: 10
                        columnSpacing: 10
                        SummaryTile {
                            objectName: "companiesTile"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            iconName: "business_outlined"
                            tone: Theme.accent
                            value: screen.overview.companyCount
                            label: "Companies"
                        }
                        SummaryTile {
                            objectName: "branchesTile"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            iconName: "storefront_outlined"
                            tone: Theme.secondaryAccent
                            value: screen.overview.branchCount
                            label: "Branches"
                        }
                        SummaryTile {
                            objectName: "onlineTile"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            iconName: "check_circle_outline"
                            tone: Theme.positive
                            value: screen.overview.onlineCount
                            label: "Online"
                        }
                        SummaryTile {
                            objectName: "offlineTile"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            iconName: "highlight_off_outlined"
                            tone: Theme.negative
                            value: screen.overview.offlineCount
                            label: "Offline"
                        }
                    }

                    RowLayout {
                        Layout.topMargin: 20
                        Layout.fillWidth: true
                        AppText {
                            Layout.fillWidth: true
                            text: "Companies"
                            weight: 800
                            color: Theme.strongText
                        }
                        Button {
                            objectName: "addCompanyButton"
                            flat: true
                            text: "Add company"
                            contentItem: Row {
                                spacing: 6
                                Icon { anchors.verticalCenter: parent.verticalCenter; name: "add_business_outlined"; size: 18; color: Theme.accent }
                                AppText {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: "Add company"
                                    textStyle: Theme.labelLarge
                                    weight: 700
                                    color: Theme.accent
                                }
                            }
                            onClicked: screen.openCreate()
                        }
                    }

                    AppText {
                        objectName: "noCompanies"
                        Layout.topMargin: 10
                        Layout.alignment: Qt.AlignHCenter
                        visible: screen.overview.companyCount === 0
                        text: "No companies found"
                        color: Theme.mutedText
                    }
                    Repeater {
                        model: screen.overview.companies
                        delegate: CompanyCard {
                            required property var modelData
                            required property int index
                            objectName: "companyCard" + index
                            Layout.fillWidth: true
                            Layout.topMargin: index === 0 ? 10 : 12
                            name: modelData.name
                            initial: modelData.initial
                            countText: modelData.branchCountText
                            code: modelData.code
                            codeText: modelData.codeText
                            hasCode: modelData.hasCode
                            linkHint: modelData.linkHint
                            onCopyRequested: code => screen.copy(code)
                        }
                    }

                    RowLayout {
                        // 12 below the last company card (or the empty text), then 12.
                        Layout.topMargin: screen.overview.companyCount === 0 ? 12 : 24
                        Layout.fillWidth: true
                        AppText {
                            Layout.fillWidth: true
                            text: "Branches"
                            weight: 800
                            color: Theme.strongText
                        }
                        Rectangle {
                            objectName: "livePill"
                            implicitWidth: liveRow.implicitWidth + 18
                            implicitHeight: liveRow.implicitHeight + 12
                            radius: height / 2
                            color: Qt.rgba(0x10 / 255, 0xB9 / 255, 0x81 / 255, 0.10)
                            Row {
                                id: liveRow
                                anchors.centerIn: parent
                                spacing: 5
                                Icon { anchors.verticalCenter: parent.verticalCenter; name: "bolt_rounded"; size: 14; color: Theme.positive }
                                AppText {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: "Live 15s"
                                    font: Theme.font({ size: 12, weight: 800, spacing: 0 })
                                    lineHeight: 16
                                    color: Theme.positive
                                }
                            }
                        }
                    }

                    AppText {
                        objectName: "noBranches"
                        Layout.topMargin: 12
                        Layout.alignment: Qt.AlignHCenter
                        visible: screen.overview.branchCount === 0
                        text: "No branches found"
                        color: Theme.mutedText
                    }
                    Repeater {
                        model: screen.overview.branches
                        delegate: BranchCard {
                            required property var modelData
                            required property int index
                            objectName: "branchCard" + index
                            Layout.fillWidth: true
                            Layout.topMargin: 12
                            name: modelData.name
                            companyName: modelData.companyName
                            desktopLine: modelData.desktopLine
                            live: modelData.live
                            statusText: modelData.statusText
                        }
                    }
                }
            }
        }
    }
}
