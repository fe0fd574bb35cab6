import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnvale.Theme
import Tarnvale.Auth

// "Edit Profile": name and, optionally, a new password.
BottomSheet {
    id: editor
    objectName: "profileEditor"

    readonly property var account: Account
    bodyHeight: column.implicitHeight
    closePolicy: account.loading ? Popup.NoAutoClose : (Popup.CloseOnEscape | Popup.CloseOnPressOutside)

    onAboutToShow: {
        name.text = account.hasUser ? account.userName : ""
        password.text = ""
        name.errorText = ""
        password.errorText = ""
    }

    function save() {
        if (account.loading)
            return // Enter while the button is disabled
        name.errorText = Account.profileNameError(name.text)
        password.errorText = Account.profilePasswordError(password.text)
        if (name.errorText || password.errorText)
            return
        Account.updateProfile(name.text, password.text)
    }

    Connections {
        target: editor.account
        function onStateChanged(previous, current) {
            if (editor.visible && previous === Account.Loading && current === Account.Authenticated) {
                editor.close()
                Notices.show("Profile updated successfully")
            }
        }
    }

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            AppText { Layout.fillWidth: true; text: "Edit Profile"; textStyle: Theme.titleLarge; weight: 900; color: Theme.strongText }
            ToolButton {
                objectName: "closeEditor"
                ToolTip.visible: hovered || visualFocus
                ToolTip.text: "Close"
                Accessible.name: "Close"
                enabled: !editor.account.loading
                contentItem: Icon { name: "close"; size: 24; color: Theme.strongText }
                onClicked: editor.close()
            }
        }
        Item { implicitHeight: 4 }
        AppText { text: "Keep your owner account details current."; color: Theme.mutedText }
        Item { implicitHeight: 18 }
        AppTextField {
            id: name
            objectName: "profileName"
            Layout.fillWidth: true
            label: "Name"
            leadingIcon: "person_outline"
            onAccepted: editor.save()
        }
        Item { implicitHeight: name.errorText.length > 0 ? 32 : 14 }
        AppTextField {
            id: password
            objectName: "profilePassword"
            Layout.fillWidth: true
            label: "New password"
            leadingIcon: "lock_outline"
            echoMode: TextInput.Password
            onAccepted: editor.save()
        }
        AppText {
            Layout.topMargin: password.errorText.length > 0 ? 22 : 4
            Layout.leftMargin: 16
            text: "Leave blank to keep current password"
            textStyle: Theme.bodySmall
            color: Theme.mutedText
        }
        Item { implicitHeight: 20 }
        RaisedButton {
            objectName: "saveProfile"
            text: "Save Changes"
            spinnerSize: 18
            loading: editor.account.loading
            onClicked: editor.save()
        }
    }
}
