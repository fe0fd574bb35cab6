import QtQuick
import QtQuick.Controls
import QtTest
import Tarnvale.Theme
import Tarnvale.Auth
import Tarnvale.Company
import Tarnvale.Settings
import Tarnvale.App

// The account and scope screens as the owner meets them: in the window's
// own stack, moved by the router, driven by the keyboard.
Item {
    id: root
    width: 1000
    height: 820

    Screens { id: screens; anchors.fill: parent }
    NoticeHost { id: host }

    TestCase {
        name: "AccountFlows"
        when: windowShown

        function item(parent, name) {
            tryVerify(() => findChild(parent, name) !== null, 3000, name)
            return findChild(parent, name)
        }
        function shownScreen() { return screens.currentItem }
        function settled() { tryVerify(() => !screens.busy && Account.status !== Account.Loading, 3000) }
        function fill(screen, values) {
            for (const name in values)
                findChild(screen, name).text = values[name]
        }
        function enterTwice(field) {
            field.forceActiveFocus()
            keyClick(Qt.Key_Return)
            keyClick(Qt.Key_Return)
        }

        function init() {
            host.hide()
            App.router.navigate("/login")
            settled()
        }

        // The sign-in screen below keeps still: the sign-up screen shows
        // the service's own words, and a second Enter sends nothing.
        function test_signUpFailureShowsTheServiceMessage() {
            backend.reply("POST", "/auth/signup", 409, '{"message":"Email already registered"}', 300)
            mouseClick(item(shownScreen(), "signUpLink"))
            tryCompare(App.router, "location", "/signup")
            settled()
            const signUp = shownScreen()
            compare(signUp.objectName, "signUpScreen")
            fill(signUp, { nameField: "Ada", emailField: "ada@example.com", passwordField: "secret1", confirmField: "secret1" })
            const before = backend.requestsTo("/auth/signup")
            enterTwice(findChild(signUp, "confirmField"))
            tryCompare(host, "text", "Email already registered", 3000)
            verify(host.shown)
            compare(backend.requestsTo("/auth/signup"), before + 1)
            compare(App.router.location, "/signup")
        }

        // After an account is made the sign-in screen is a new one: the
        // fields typed before signing up are gone.
        function test_signUpSuccessGivesAFreshSignIn() {
            const first = shownScreen()
            fill(first, { emailField: "typed@example.com", passwordField: "typed-1" })
            backend.reply("POST", "/auth/signup", 201, '{"message":"Created"}')
            mouseClick(item(first, "signUpLink"))
            tryCompare(App.router, "location", "/signup")
            settled()
            fill(shownScreen(), { nameField: "Ada", emailField: "ada@example.com", passwordField: "secret1", confirmField: "secret1" })
            mouseClick(findChild(shownScreen(), "signUpButton"))
            tryCompare(App.router, "location", "/login", 3000)
            settled()
            verify(shownScreen() !== first)
            compare(screens.depth, 1)
            compare(findChild(shownScreen(), "emailField").text, "")
            compare(findChild(shownScreen(), "passwordField").text, "")
            compare(host.text, "Signup successful. Please log in.")
        }

        function test_enterWhileSigningInSendsOnce() {
            backend.reply("POST", "/auth/login", 401, '{"message":"Invalid email or password"}', 300)
            const signIn = shownScreen()
            fill(signIn, { emailField: "o@example.com", passwordField: "secret1" })
            const before = backend.requestsTo("/auth/login")
            enterTwice(findChild(signIn, "passwordField"))
            tryCompare(host, "text", "Invalid email or password", 3000)
            compare(backend.requestsTo("/auth/login"), before + 1)
        }

        function test_profileEditorSendsOnceAndSheetsOpenOnlyFromTheirRows() {
            App.router.navigate("/settings")
            settled()
            const settings = item(shownScreen(), "settingsScreen")
            waitForRendering(settings)

            // A drag up from the window's bottom edge opens nothing.
            for (const x of [root.width / 2, 40]) {
                mousePress(root, x, root.height - 2)
                for (let y = root.height - 12; y > root.height / 2; y -= 40)
                    mouseMove(root, x, y)
                mouseRelease(root, x, root.height / 2)
            }
            wait(0)
            for (const name of ["dataRange", "profileEditor", "scopePanel"])
                verify(!item(settings, name).visible, name)

            backend.reply("PUT", "/auth/profile", 500, '{"message":"Try later"}', 300)
            // The drags may have scrolled the page: the button is brought back into view.
            item(settings, "editProfileButton").forceActiveFocus()
            waitForRendering(settings)
            mouseClick(item(settings, "editProfileButton"))
            const editor = item(settings, "profileEditor")
            tryVerify(() => editor.opened, 3000)
            const name = item(editor.contentItem, "profileName")
            name.text = "Grace"
            const before = backend.requestsTo("/auth/profile")
            enterTwice(name)
            tryCompare(host, "text", "Try later", 3000)
            compare(backend.requestsTo("/auth/profile"), before + 1)
        }

        // The switch shows the stored preference: after a write that
        // failed it goes back to what is stored.
        function test_autoRefreshSwitchShowsWhatIsStored() {
            App.router.navigate("/settings")
            settled()
            const settings = item(shownScreen(), "settingsScreen")
            const toggle = item(settings, "autoRefreshSwitch")
            const subtitle = findChild(item(settings, "autoRefreshRow"), "rowSubtitle")
            verify(!Preferences.autoRefresh)
            backend.failWrites(true)
            mouseClick(toggle)
            wait(0)
            backend.failWrites(false)
            verify(!Preferences.autoRefresh)
            compare(toggle.checked, false)
            compare(subtitle.text, "Manual refresh only")
            mouseClick(toggle)
            tryVerify(() => Preferences.autoRefresh, 3000)
            verify(toggle.checked)
            compare(subtitle.text, "Refreshes live data every 10 seconds")
        }

        // "Continue" follows the stored choice: still offered after Back
        // while all branches are chosen. Avatars keep the name's case.
        function test_companySelectionContinueAndAvatar() {
            backend.storeScope("", "")
            backend.reply("GET", "/mobile/companies", 200,
                          '[{"_id":"c1","name":"harbour foods","code":"HF1"},{"_id":"c2","name":"Élan","code":"EL2"}]')
            backend.reply("GET", "/mobile/branches", 200, '[{"_id":"b1","name":"Quay Street","desktopId":"D1"}]')
            App.router.navigate("/company-selection")
            settled()
            const screen = shownScreen()
            tryVerify(() => Scope.hasCompanies && !Scope.loading, 3000)
            compare(findChild(item(screen, "company0"), "companyInitial").text, "h")
            compare(findChild(item(screen, "company1"), "companyInitial").text, "É")
            verify(!item(screen, "continueButton").visible)
            mouseClick(item(screen, "company0"))
            tryVerify(() => Scope.hasCompany && !Scope.loading, 3000)
            verify(Scope.allBranches)
            verify(item(screen, "continueButton").visible)
            mouseClick(item(screen, "backToCompanies"))
            verify(!Scope.hasCompany)
            verify(item(screen, "continueButton").visible)
            mouseClick(item(screen, "continueButton"))
            compare(App.router.location, "/dashboard")
        }
    }
}
