import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tarnvale.Theme
import Tarnvale.Auth
import Tarnvale.Company
import Tarnvale.Settings

// /settings: who is signed in, the profile, the scope, the business day,
// the data range, auto refresh, desktop notifications, and sign-out.
Rectangle {
    id: screen
    objectName: "settingsScreen"
    color: Theme.background

    readonly property var account: Account
    readonly property var settings: Preferences
    readonly property bool busy: account.loading

    function openProfile() { profileEditor.open() }

    Connections {
        target: screen.account
        function onStateChanged(previous, current) {
            if (current === Account.Unauthenticated) {
                App.router.navigate("/login")
            } else if (current === Account.Error) {
                Notices.show(screen.account.errorMessage.length > 0 ? screen.account.errorMessage : "Profile update failed", screen)
                screen.account.clearError()
            }
        }
    }

    ProfileEditor { id: profileEditor; objectName: "profileEditor"; parent: Overlay.overlay }
    LazyPopup {
        id: scopePanel
        sourceComponent: ScopePanel {}
    }
    DataRangeSheet {
        id: dataRange
        objectName: "dataRange"
        parent: Overlay.overlay
        onChosen: index => screen.settings.setPeriodAt(index).then(result => {
            if (!dataRange.visible)
                return
            if (!result.ok) {
                Notices.show(result.text, dataRange.contentItem) // the sheet stays for another choice
                return
            }
            dataRange.close()
            Notices.show(result.text)
        })
    }
    HourPickerDialog {
        id: hourPicker
        parent: Overlay.overlay
        onPicked: hour => screen.settings.setStartHour(hour).then(result => {
            if (screen.visible)
                Notices.show(result.text, screen)
        })
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        AppTopBar { Layout.fillWidth: true; title: "Settings" }

        Flickable {
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentHeight: column.implicitHeight + 32 + 96
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            KeepInView {}

            ColumnLayout {
                id: column
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 0

                SectionCard {
                    Layout.fillWidth: true
                    RowLayout {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        spacing: 14
                        Rectangle {
                            width: 56
                            height: 56
                            radius: 28
                            color: Qt.rgba(0x1E / 255, 0x3A / 255, 0x8A / 255, 0.10)
                            AppText {
                                objectName: "settingsInitial"
                                anchors.centerIn: parent
                                text: screen.account.initial
                                font: Theme.font({ size: 22, weight: 900, spacing: 0 })
                                lineHeight: 28
                                color: Theme.accent
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 4
                            AppText {
                                objectName: "settingsName"
                                Layout.fillWidth: true
                                text: screen.account.displayName
                                weight: 800
                                textStyle: Theme.bodyLarge
                                color: Theme.strongText
                                maximumLineCount: 2
                                wrapMode: Text.Wrap
                                elide: Text.ElideRight
                            }
                            AppText {
                                objectName: "settingsEmail"
                                Layout.fillWidth: true
                                text: screen.account.hasUser ? screen.account.userEmail : "Not signed in"
                                font: Theme.font({ size: 13, weight: 400, spacing: 0 })
                                color: Theme.mutedText
                                maximumLineCount: 2
                                wrapMode: Text.Wrap
                                elide: Text.ElideRight
                            }
                        }
                        ToolButton {
                            objectName: "editProfileButton"
                            enabled: !screen.busy
                            contentItem: Icon { name: "edit_outlined"; size: 24; color: parent.enabled ? Theme.accent : Theme.mutedText }
                            ToolTip.visible: hovered || visualFocus
                            ToolTip.text: "Edit profile"
                            Accessible.name: "Edit profile"
                            onClicked: screen.openProfile()
                        }
                    }
                }

                Section {
                    Layout.topMargin: 20
                    title: "Account"
                    SettingsRow { iconName: "person_outline"; title: "Profile"; subtitle: "Update name or password"; rowAction: screen.openProfile; Layout.fillWidth: true }
                }

                Section {
                    Layout.topMargin: 16
                    title: "Business"
                    SettingsRow {
                        objectName: "scopeRow"
                        Layout.fillWidth: true
                        iconName: "tune_outlined"
                        title: "Data Branch"
                        subtitle: Scope.label
                        rowAction: () => scopePanel.open()
                    }
                    Divider {}
                    SettingsRow {
                        objectName: "businessDayRow"
                        Layout.fillWidth: true
                        iconName: "schedule_outlined"
                        title: "Business Day"
                        subtitle: screen.settings.startHourText
                        rowAction: () => { hourPicker.hour = screen.settings.startHour; hourPicker.open() }
                    }
                    Divider {}
                    SettingsRow {
                        objectName: "dataRangeRow"
                        Layout.fillWidth: true
                        iconName: "date_range_outlined"
                        title: "Data Range"
                        subtitle: screen.settings.periodLabel
                        rowAction: () => dataRange.open()
                    }
                    Divider {}
                    SettingsRow {
                        objectName: "autoRefreshRow"
                        Layout.fillWidth: true
                        iconName: "sync_outlined"
                        title: "Auto Refresh"
                        subtitle: screen.settings.autoRefreshSubtitle
                        trailing: Switch {
                            objectName: "autoRefreshSwitch"
                            Accessible.name: "Auto Refresh"
                            checked: screen.settings.autoRefresh
                            // The switch shows what is stored: a failed write leaves it as it was.
                            onToggled: {
                                const wanted = checked
                                checked = Qt.binding(() => screen.settings.autoRefresh)
                                screen.settings.setAutoRefresh(wanted)
                            }
                            Material.accent: Theme.accent
                        }
                    }
                }

                Section {
                    objectName: "notificationsSection"
                    Layout.topMargin: 16
                    title: "Notifications"
                    SettingsRow {
                        objectName: "notificationsRow"
                        Layout.fillWidth: true
                        iconName: "notifications_outlined"
                        title: "Desktop Notifications"
                        subtitle: screen.settings.notificationsSubtitle
                        trailing: Switch {
                            objectName: "notificationsSwitch"
                            Accessible.name: "Desktop Notifications"
                            checked: screen.settings.notifications
                            // As auto refresh: the switch shows what is stored.
                            onToggled: {
                                const wanted = checked
                                checked = Qt.binding(() => screen.settings.notifications)
                                screen.settings.setNotifications(wanted)
                            }
                            Material.accent: Theme.accent
                        }
                    }
                    Divider {}
                    AlertAmountRow {
                        objectName: "refundAlert"
                        Layout.fillWidth: true
                        iconName: "keyboard_return_outlined"
                        title: "Refunds Above"
                        description: "A refund larger than this is announced"
                        stored: screen.settings.refundAlertAmount
                        store: text => screen.settings.setRefundAlertAmount(text)
                    }
                    Divider {}
                    AlertAmountRow {
                        objectName: "varianceAlert"
                        Layout.fillWidth: true
                        iconName: "payments_outlined"
                        title: "Cash Variance Beyond"
                        description: "A shift closed this far over or short is announced"
                        stored: screen.settings.varianceAlertAmount
                        store: text => screen.settings.setVarianceAlertAmount(text)
                    }
                }

                SectionCard {
                    objectName: "signOutCard"
                    Accessible.name: "Logout"
                    Accessible.description: "Clear this device session"
                    Layout.topMargin: 16
                    Layout.fillWidth: true
                    tapAction: screen.busy ? null : () => screen.settings.signOut().then(result => {
                        if (!result.ok && screen.visible)
                            Notices.show(result.text, screen)
                    })
                    RowLayout {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        spacing: 14
                        Rectangle {
                            width: 36
                            height: 36
                            radius: 8
                            color: Qt.rgba(0xEF / 255, 0x44 / 255, 0x44 / 255, 0.10)
                            Icon { anchors.centerIn: parent; name: "logout"; size: 20; color: Theme.negative }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            AppText { Layout.fillWidth: true; text: "Logout"; weight: 800; color: Theme.strongText }
                            AppText { Layout.fillWidth: true; text: "Clear this device session"; color: Theme.mutedText }
                        }
                        Spinner {
                            objectName: "signOutSpinner"
                            visible: screen.busy
                            size: 18
                            stroke: 2
                            color: Theme.accent
                        }
                    }
                }
            }
        }
    }

    component Section: ColumnLayout {
        id: section
        property string title
        default property alias rows: card.rows
        Layout.fillWidth: true
        spacing: 8
        AppText { Layout.leftMargin: 4; text: section.title; weight: 800; color: Theme.mutedText }
        SectionCard {
            id: card
            property alias rows: rowsColumn.data
            Layout.fillWidth: true
            padding: 0
            ColumnLayout {
                id: rowsColumn
                anchors.left: parent.left
                anchors.right: parent.right
                spacing: 0
            }
        }
    }

    component Divider: Rectangle {
        Layout.fillWidth: true
        Layout.leftMargin: 56
        implicitHeight: 1
        color: Theme.hairline
    }
}
