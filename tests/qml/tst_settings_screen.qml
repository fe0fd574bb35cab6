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

        function typeText(text) {
            for (const c of text)
                keyClick(c === "." ? Qt.Key_Period : c === "," ? Qt.Key_Comma : c)
        }
        function replaceText(text) {
            keyClick(Qt.Key_A, Qt.ControlModifier)
            keyClick(Qt.Key_Backspace)
            typeText(text)
        }

        // The notifications section as the keyboard meets it: Tab from auto
        // refresh to the switch and on to the two amounts; Space switches,
        // Enter or leaving a field stores an amount; a wrong one is said and
        // not stored; a failed write leaves the switch as stored.
        function test_notificationsWithTheKeyboard() {
            const screen = createTemporaryObject(screenComponent, root)
            const row = item(screen, "notificationsRow")
            const toggle = item(screen, "notificationsSwitch")
            const refund = item(screen, "refundAlertField")
            const variance = item(screen, "varianceAlertField")
            compare(backend.storedAlerts(), { on: false, refund: -1, variance: -1 }) // a box from before
            compare(toggle.checked, false)
            compare(subtitle(row), "Off")
            compare(refund.text, "100.00")
            compare(variance.text, "20.00")

            item(screen, "autoRefreshSwitch").forceActiveFocus()
            keyClick(Qt.Key_Tab)
            verify(toggle.activeFocus, "the switch follows auto refresh")
            keyClick(Qt.Key_Space)
            tryCompare(toggle, "checked", true)
            tryVerify(() => backend.storedAlerts().on)
            verify(subtitle(row).startsWith("Alerts arrive with each refresh"), subtitle(row)) // auto refresh is off

            keyClick(Qt.Key_Tab)
            verify(refund.activeFocus, "then the refund amount")
            replaceText("12,34")
            keyClick(Qt.Key_Return)
            compare(subtitle(item(screen, "refundAlert")), "Enter an amount such as 150.00")
            const said = findChild(item(screen, "refundAlert"), "rowSubtitle")
            verify(Qt.colorEqual(said.color, Theme.negative), said.color)
            compare(backend.storedAlerts().refund, -1)
            replaceText("")
            keyClick(Qt.Key_Return)
            compare(subtitle(item(screen, "refundAlert")), "Enter an amount")
            replaceText("1,250.5")
            compare(subtitle(item(screen, "refundAlert")), "A refund larger than this is announced") // typing clears it
            verify(Qt.colorEqual(said.color, Theme.mutedText), said.color)
            keyClick(Qt.Key_Return)
            tryCompare(host, "text", "Refunds above 1,250.50 are announced", 3000)
            compare(backend.storedAlerts().refund, 1250.5)
            tryCompare(refund, "text", "1250.50")

            keyClick(Qt.Key_Tab)
            verify(variance.activeFocus, "then the cash variance")
            replaceText("7.5")
            keyClick(Qt.Key_Tab, Qt.ShiftModifier) // leaving the field stores it
            tryCompare(host, "text", "Cash variances beyond 7.50 are announced", 3000)
            compare(backend.storedAlerts().variance, 7.5)
            tryCompare(variance, "text", "7.50")

            // The disk is full: the switch stays on, as stored.
            toggle.forceActiveFocus()
            backend.failWrites(true)
            keyClick(Qt.Key_Space)
            backend.failWrites(false)
            tryCompare(toggle, "checked", true)
            verify(backend.storedAlerts().on)
            keyClick(Qt.Key_Space)
            tryCompare(toggle, "checked", false)
            tryVerify(() => !backend.storedAlerts().on)
            compare(subtitle(row), "Off")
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
