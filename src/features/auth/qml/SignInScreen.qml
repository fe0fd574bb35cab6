import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tarnvale.Theme
import Tarnvale.Auth

// /login: e-mail, password, "Remember Me", and the way to sign up.
Rectangle {
    id: screen
    objectName: "signInScreen"
    color: Theme.background

    property bool rememberMe: false
    readonly property var account: Account
    // Only the screen on top answers the account state: the sign-up screen
    // pushed over this one reports its own outcome.
    readonly property bool onTop: StackView.view ? StackView.index === StackView.view.depth - 1 : visible

    function submit() {
        if (account.loading)
            return // Enter while the button is disabled
        email.errorText = account.emailError(email.text)
        password.errorText = account.passwordError(password.text)
        if (email.errorText.length > 0 || password.errorText.length > 0)
            return
        account.signIn(email.text, password.text, rememberMe)
    }

    Component.onCompleted: {
        account.rememberedCredentials().then(pair => {
            if (!pair || !screen.visible)
                return
            screen.rememberMe = true
            email.text = pair.email
            password.text = pair.password
        })
    }

    Connections {
        target: screen.account
        enabled: screen.onTop
        function onStateChanged(previous, current) {
            if (current === Account.Authenticated) {
                App.router.navigate("/dashboard")
            } else if (current === Account.Error) {
                Notices.show(screen.account.errorMessage.length > 0 ? screen.account.errorMessage : "Login failed", screen)
                screen.account.clearError()
            }
        }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: form.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        KeepInView {}
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: form
            x: 24
            y: 24
            width: Math.min(parent.width - 48, 480)
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 0

            Item { implicitHeight: 36 }
            Image {
                Layout.alignment: Qt.AlignHCenter
                source: "qrc:/logo.png"
                sourceSize.width: 224; sourceSize.height: 224
                Layout.preferredWidth: 112
                Layout.preferredHeight: 112
                smooth: true
            }
            Item { implicitHeight: 28 }
            AppText {
                text: "Welcome Back"
                textStyle: Theme.headlineMedium
                weight: 700
                color: Theme.primary
            }
            Item { implicitHeight: 8 }
            AppText {
                Layout.fillWidth: true
                text: "Sign in to manage your business"
                textStyle: Theme.bodyLarge
                color: Theme.subtitleText
                wrapMode: Text.Wrap
            }
            Item { implicitHeight: 40 }
            AppTextField {
                id: email
                objectName: "emailField"
                Layout.fillWidth: true
                label: "Email"
                leadingIcon: "email_outlined"
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                focus: true
                onAccepted: screen.submit()
            }
            Item { implicitHeight: email.errorText.length > 0 ? 38 : 20 }
            AppTextField {
                id: password
                objectName: "passwordField"
                Layout.fillWidth: true
                label: "Password"
                leadingIcon: "lock_outline"
                echoMode: TextInput.Password
                onAccepted: screen.submit()
            }
            Item { implicitHeight: password.errorText.length > 0 ? 30 : 12 }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                CheckBox {
                    objectName: "rememberMe"
                    implicitWidth: 24
                    implicitHeight: 24
                    padding: 0
                    checked: screen.rememberMe
                    onToggled: screen.rememberMe = checked
                    Accessible.name: "Remember Me"
                    Material.accent: Theme.primary
                }
                AppText {
                    text: "Remember Me"
                    textStyle: Theme.bodyMedium
                    color: Theme.strongText
                }
                Item { Layout.fillWidth: true }
                Button {
                    flat: true
                    text: "Forgot Password?"
                    font: Theme.font(Theme.labelLarge)
                    Material.foreground: Theme.primary
                }
            }
            Item { implicitHeight: 32 }
            RaisedButton {
                objectName: "loginButton"
                text: "Login"
                loading: screen.account.loading
                onClicked: screen.submit()
            }
            Item { implicitHeight: 24 }
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: 0
                AppText { text: "Don't have an account?"; color: Theme.mutedText }
                Button {
                    objectName: "signUpLink"
                    flat: true
                    text: "Sign Up"
                    font: Theme.font(Theme.labelLarge, 700)
                    Material.foreground: Theme.primary
                    onClicked: App.router.push("/signup")
                }
            }
        }
    }
}
