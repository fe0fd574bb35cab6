import QtQuick
import QtQuick.Controls.Material
import QtQuick.Controls
import QtTest
import Tarnvale.Theme
import Tarnvale.Auth
import Tarnvale.Settings
import Tarnvale.Shell

// The settings screen, its sheets and the profile editor.
Item {
    id: root
    width: 900
    height: 900

    Component { id: screenComponent; SettingsScreen { anchors.fill: parent } }
    Component { id: editorComponent; ProfileEditor {} }
    NoticeHost { id: host }

    TestCase {
        name: "SettingsScreen"
        when: windowShown

        function item(parent, name) {
            tryVerify(() => findChild(parent, name) !== null, 3000, name)
            return findChild(parent, name)
        }
        function subtitle(row) { return findChild(row, "rowSubtitle").text }

        function test_withoutAUser() {
            const screen = createTemporaryObject(screenComponent, root)
            compare(item(screen, "settingsInitial").text, "O")
            compare(item(screen, "settingsName").text, "Owner")
            compare(item(screen, "settingsEmail").text, "Not signed in")
            verify(!findChild(item(screen, "notificationsRow"), "soonBadge").visible)
            verify(!findChild(item(screen, "scopeRow"), "soonBadge").visible)
        }

        function test_autoRefreshSubtitleFollowsTheSwitch() {
            const screen = createTemporaryObject(screenComponent, root)
            const row = item(screen, "autoRefreshRow")
            compare(subtitle(row), "Manual refresh only")
            mouseClick(item(screen, "autoRefreshSwitch"))
            tryCompare(findChild(row, "rowSubtitle"), "text", "Refreshes live data every 10 seconds")
            mouseClick(item(screen, "autoRefreshSwitch"))
            tryCompare(findChild(row, "rowSubtitle"), "text", "Manual refresh only")
        }

        function test_dataRangeChoiceIsStoredAndConfirmed() {
            const screen = createTemporaryObject(screenComponent, root)
            mouseClick(item(screen, "dataRangeRow"))
            const sheet = item(screen, "dataRange")
            tryVerify(() => sheet.opened, 3000)
            waitForRendering(sheet.contentItem)
            mouseClick(item(sheet.contentItem, "periodRow1"))
            tryVerify(() => !sheet.visible, 3000)
            compare(host.text, "Showing 7 Days of business data")
            compare(subtitle(item(screen, "dataRangeRow")), "7 Days")
            // The current one again: stored and confirmed all the same.
            mouseClick(item(screen, "dataRangeRow"))
            tryVerify(() => sheet.opened, 3000)
            waitForRendering(sheet.contentItem)
            host.hide()
            mouseClick(item(sheet.contentItem, "periodRow1"))
            tryCompare(host, "text", "Showing 7 Days of business data", 3000)
            verify(host.shown)
        }

        function test_businessDayFromTheDial() {
            const screen = createTemporaryObject(screenComponent, root)
            mouseClick(item(screen, "businessDayRow"))
            const picker = item(screen, "hourPicker")
            tryVerify(() => picker.opened, 3000)
            const pm = item(picker.contentItem, "periodPM")
            const am = item(picker.contentItem, "periodAM")
            // The chosen half in the accent, the other on the light fill.
            function chosen(half, other) {
                verify(Qt.colorEqual(half.Material.background, Theme.accent), half.objectName + " " + half.Material.background)
                verify(Qt.colorEqual(half.Material.foreground, Theme.colorOnPrimary), half.Material.foreground)
                verify(Qt.colorEqual(other.Material.background, Theme.lightFill), other.objectName + " " + other.Material.background)
                verify(Qt.colorEqual(other.Material.foreground, Theme.accent), other.Material.foreground)
            }
            mouseClick(item(picker.contentItem, "dialHour6"))
            mouseClick(am)
            compare(picker.hour, 6)
            chosen(am, pm)
            // A click on the half already chosen keeps it.
            mouseClick(am)
            chosen(am, pm)
            mouseClick(pm)
            compare(picker.hour, 18)
            chosen(pm, am)
            // The arrows across noon move the chosen half with the hour.
            item(picker.contentItem, "hourDial").forceActiveFocus()
            for (let i = 0; i < 7; ++i)
                keyClick(Qt.Key_Down)
            compare(picker.hour, 11)
            chosen(am, pm)
            keyClick(Qt.Key_Up)
            chosen(pm, am)
            for (let i = 0; i < 6; ++i)
                keyClick(Qt.Key_Up)
            compare(picker.hour, 18)
            picker.accept()
            tryCompare(findChild(item(screen, "businessDayRow"), "rowSubtitle"), "text", "Starts 6:00 PM", 3000)
            tryCompare(host, "text", "Business day starts 6:00 PM", 3000)
        }

        function test_profileEditorChecksAndSaves() {
            backend.reply("PUT", "/auth/profile", 200, '{"user":{"id":"u1","email":"o@x.io","name":"Grace"}}')
            const editor = createTemporaryObject(editorComponent, root)
            editor.open()
            tryVerify(() => editor.opened, 3000)
            const name = item(editor.contentItem, "profileName")
            const password = item(editor.contentItem, "profilePassword")
            compare(name.text, "") // no user
            mouseClick(item(editor.contentItem, "saveProfile"))
            compare(name.errorText, "Please enter your name")
            name.text = "  Grace  "
            password.text = "12345"
            mouseClick(item(editor.contentItem, "saveProfile"))
            compare(password.errorText, "Password must be at least 6 characters")
            password.text = ""
            mouseClick(item(editor.contentItem, "saveProfile"))
            tryVerify(() => backend.lastBody() === '{"name":"Grace"}', 3000)
            // No token anywhere: the change is accepted but the account ends signed out,
            // and the editor leaves that to the settings screen.
            tryVerify(() => Account.status === Account.Unauthenticated, 3000)
        }

        function test_signOutReturnsToSignIn() {
            App.router.navigate("/settings")
            const screen = createTemporaryObject(screenComponent, root)
            mouseClick(item(screen, "signOutCard"))
            tryCompare(App.router, "location", "/login", 3000)
        }
    }
}
