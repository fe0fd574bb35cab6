import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tarnvale.Theme
import Tarnvale.Auth

// /signup, on top of the sign-in screen.
Rectangle {
    id: screen
    objectName: "signUpScreen"
    color: Theme.background

    readonly property var account: Account
    readonly property bool onTop: StackView.view ? StackView.index === StackView.view.depth - 1 : visible

    function submit() {
        if (account.loading)
            return // Enter while the button is disabled
        name.errorText = account.nameError(name.text)
        email.errorText = account.emailError(email.text)
        password.errorText = account.passwordError(password.text)
        confirm.errorText = account.confirmError(confirm.text, password.text)
        if (name.errorText || email.errorText || password.errorText || confirm.errorText)
            return
        account.signUp(name.text, email.text, password.text)
    }

    Keys.onEscapePressed: App.router.back()

    Connections {
        target: screen.account
        enabled: screen.onTop
        function onStateChanged(previous, current) {
            if (previous === Account.Loading && current === Account.Unauthenticated) {
                // The sign-in screen that follows shows it.
                Notices.show("Signup successful. Please log in.")
                App.router.navigate("/login")
            } else if (current === Account.Error) {
                Notices.show(screen.account.errorMessage.length > 0 ? screen.account.errorMessage : "Signup failed", screen)
                screen.account.clearError()
            }
        }
    }

    ToolButton {
        id: backButton
        objectName: "backButton"
        ToolTip.visible: hovered || visualFocus
        ToolTip.text: "Back to sign in"
        Accessible.name: "Back to sign in"
        z: 1
        x: 4
        y: 4
        contentItem: Icon { name: "arrow_back"; size: 24; color: Theme.strongText; mirror: Qt.locale().textDirection === Qt.RightToLeft }
        onClicked: App.router.back()
    }

    Flickable {
        anchors.fill: parent
        anchors.topMargin: 56
        contentHeight: form.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        KeepInView {}
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: form
            y: 24
            width: Math.min(parent.width - 48, 480)
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 0

            Image {
                Layout.alignment: Qt.AlignHCenter
                source: "qrc:/logo.png"
                sourceSize.width: 208; sourceSize.height: 208
                Layout.preferredWidth: 104
                Layout.preferredHeight: 104
                smooth: true
            }
            Item { implicitHeight: 24 }
            AppText { text: "Create Account"; textStyle: Theme.headlineMedium; weight: 700; color: Theme.primary }
            Item { implicitHeight: 8 }
            AppText {
                Layout.fillWidth: true
                text: "Start managing your POS today"
                textStyle: Theme.bodyLarge
                color: Theme.subtitleText
                wrapMode: Text.Wrap
            }
            Item { implicitHeight: 40 }
            AppTextField {
                id: name
                objectName: "nameField"
                Layout.fillWidth: true
                label: "Name"
                leadingIcon: "person_outline"
                focus: true
                onAccepted: email.forceActiveFocus()
            }
            Item { implicitHeight: name.errorText.length > 0 ? 38 : 20 }
            AppTextField {
                id: email
                objectName: "emailField"
                Layout.fillWidth: true
                label: "Email"
                leadingIcon: "email_outlined"
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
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
            Item { implicitHeight: password.errorText.length > 0 ? 38 : 20 }
            AppTextField {
                id: confirm
                objectName: "confirmField"
                Layout.fillWidth: true
                label: "Confirm Password"
                leadingIcon: "lock_clock_outlined"
                echoMode: TextInput.Password
                onAccepted: screen.submit()
            }
            Item { implicitHeight: confirm.errorText.length > 0 ? 58 : 40 }
            RaisedButton {
                objectName: "signUpButton"
                text: "Sign Up"
                loading: screen.account.loading
                onClicked: screen.submit()
            }
            Item { implicitHeight: 24 }
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: 0
                AppText { text: "Already have an account?"; color: Theme.mutedText }
                Button {
                    objectName: "loginLink"
                    flat: true
                    text: "Login"
                    font: Theme.font(Theme.labelLarge, 700)
                    Material.foreground: Theme.primary
                    onClicked: App.router.back()
                }
            }
        }
    }
}
