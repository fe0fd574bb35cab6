import QtQuick
import QtTest
import Tarnvale.Theme
import Tarnvale.Auth

// The sign-in and sign-up screens against a scripted service.
Item {
    id: root
    width: 600
    height: 900

    Component { id: signInComponent; SignInScreen { anchors.fill: parent } }
    Component { id: signUpComponent; SignUpScreen { anchors.fill: parent } }
    NoticeHost { id: host }

    TestCase {
        name: "AuthScreens"
        when: windowShown

        function fill(screen, values) {
            for (const name in values)
                findChild(screen, name).text = values[name]
        }
        function errorOf(screen, name) { return findChild(screen, name).errorText }

        function test_signInFieldChecks_data() {
            return [
                { tag: "empty", email: "", password: "", emailError: "Please enter your email", passwordError: "Please enter your password" },
                { tag: "no @", email: "owner.example.com", password: "secret", emailError: "Please enter a valid email", passwordError: "" },
                { tag: "bare @", email: "@", password: "secret", emailError: "", passwordError: "" },
                { tag: "5 characters", email: "a@b", password: "12345", emailError: "", passwordError: "Password must be at least 6 characters" },
                { tag: "6 characters", email: "a@b", password: "123456", emailError: "", passwordError: "" },
                { tag: "6 spaces", email: "a@b", password: "      ", emailError: "", passwordError: "" },
            ]
        }

        function test_signInFieldChecks(data) {
            backend.reply("POST", "/auth/login", 500, '{"message":"down"}')
            const screen = createTemporaryObject(signInComponent, root)
            fill(screen, { emailField: data.email, passwordField: data.password })
            const before = backend.requestCount()
            mouseClick(findChild(screen, "loginButton"))
            compare(errorOf(screen, "emailField"), data.emailError)
            compare(errorOf(screen, "passwordField"), data.passwordError)
            const accepted = data.emailError === "" && data.passwordError === ""
            const expected = accepted ? before + 1 : before
            tryVerify(() => backend.requestCount() === expected, 2000)
            tryVerify(() => Account.status !== Account.Loading, 2000)
            if (!accepted) {
                // Had the rejected form sent anything, it would be on record
                // before this request, which the service does receive.
                fill(screen, { emailField: "ok@example.com", passwordField: "secret1" })
                mouseClick(findChild(screen, "loginButton"))
                tryVerify(() => backend.requestCount() === before + 1, 2000)
                compare(backend.lastBody(), '{"email":"ok@example.com","password":"secret1"}')
                tryVerify(() => Account.status !== Account.Loading, 2000)
            }
        }

        function test_passwordOfSpacesIsSentEmpty() {
            backend.reply("POST", "/auth/login", 500, '{"message":"down"}')
            const screen = createTemporaryObject(signInComponent, root)
            fill(screen, { emailField: "  owner@example.com ", passwordField: "      " })
            mouseClick(findChild(screen, "loginButton"))
            tryVerify(() => backend.lastBody() === '{"email":"owner@example.com","password":""}', 2000)
            tryVerify(() => Account.status !== Account.Loading, 2000)
        }

        function test_rememberedCredentialsArePrefilled() {
            backend.remember("kept@example.com", "kept-secret")
            const screen = createTemporaryObject(signInComponent, root)
            tryCompare(findChild(screen, "emailField"), "text", "kept@example.com")
            compare(findChild(screen, "passwordField").text, "kept-secret")
            verify(findChild(screen, "rememberMe").checked)
        }

        function test_buttonIsDisabledWhileSigningIn() {
            backend.reply("POST", "/auth/login", 500, '{"message":"Maintenance"}', 600)
            const screen = createTemporaryObject(signInComponent, root)
            fill(screen, { emailField: "a@b.c", passwordField: "secret1" })
            const button = findChild(screen, "loginButton")
            const before = backend.requestsTo("/auth/login")
            mouseClick(button)
            tryCompare(button, "enabled", false)
            verify(button.loading)
            mouseClick(button)
            tryCompare(button, "enabled", true, 3000)
            // A second request would have been on record before the first's answer.
            compare(backend.requestsTo("/auth/login"), before + 1)
            // The failure was shown, then the error state left.
            tryCompare(host, "text", "Maintenance", 3000)
            verify(host.shown)
            compare(Account.status, Account.Unauthenticated)
        }

        function test_signUpFieldChecks_data() {
            return [
                { tag: "blank name", name: "   ", confirm: "secret1", nameError: "Please enter your name", confirmError: "" },
                { tag: "trailing space in confirm", name: "Ada", confirm: "secret1 ", nameError: "", confirmError: "Passwords do not match" },
                { tag: "all good", name: "Ada", confirm: "secret1", nameError: "", confirmError: "" },
            ]
        }

        function test_signUpFieldChecks(data) {
            backend.reply("POST", "/auth/signup", 409, '{"message":"Email already registered"}')
            const screen = createTemporaryObject(signUpComponent, root)
            fill(screen, { nameField: data.name, emailField: "a@b.c", passwordField: "secret1", confirmField: data.confirm })
            mouseClick(findChild(screen, "signUpButton"))
            compare(errorOf(screen, "nameField"), data.nameError)
            compare(errorOf(screen, "confirmField"), data.confirmError)
            if (data.nameError === "" && data.confirmError === "") {
                tryVerify(() => backend.lastBody() === '{"name":"Ada","email":"a@b.c","password":"secret1"}', 2000)
                tryVerify(() => Account.status === Account.Unauthenticated, 2000)
            }
        }

        function test_keyboard() {
            App.router.navigate("/login")
            App.router.push("/signup")
            const screen = createTemporaryObject(signUpComponent, root)
            const name = findChild(screen, "nameField")
            name.forceActiveFocus()
            keyClick(Qt.Key_Tab)
            verify(findChild(screen, "emailField").activeFocus)
            keyClick(Qt.Key_Escape)
            compare(App.router.topStack.length, 1)
            compare(App.router.location, "/login")

            backend.reply("POST", "/auth/login", 500, '{"message":"down"}')
            const signInScreen = createTemporaryObject(signInComponent, root)
            const email = findChild(signInScreen, "emailField")
            email.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(email.errorText, "Please enter your email")
        }

        function test_signUpSuccessReturnsToSignIn() {
            backend.reply("POST", "/auth/signup", 201, '{"message":"Created"}')
            App.router.navigate("/login")
            App.router.push("/signup")
            const screen = createTemporaryObject(signUpComponent, root)
            fill(screen, { nameField: "Ada", emailField: "a@b.c", passwordField: "secret1", confirmField: "secret1" })
            mouseClick(findChild(screen, "signUpButton"))
            tryCompare(App.router, "location", "/login", 2000)
            compare(App.router.topStack.length, 1)
        }
    }
}
