import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnvale.Theme
import Tarnvale.Company

// Asks for a new company's name; `submitted` carries the trimmed name.
BottomSheet {
    id: sheet
    objectName: "addCompanySheet"

    signal submitted(string name)

    function openEmpty() {
        nameField.text = ""
        nameField.errorText = ""
        open()
    }

    function submit() {
        const message = CompanyOverview.nameError(nameField.text)
        nameField.errorText = message
        if (message.length > 0)
            return
        const name = nameField.text.trim()
        close()
        submitted(name)
    }

    onOpened: nameField.forceActiveFocus()

    ColumnLayout {
        width: parent.width
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Rectangle {
                width: 42
                height: 42
                radius: 10
                color: Qt.rgba(0x1E / 255, 0x3A / 255, 0x8A / 255, 0.10)
                Icon { anchors.centerIn: parent; name: "add_business_outlined"; size: 24; color: Theme.accent }
            }
            AppText {
                Layout.fillWidth: true
                text: "Add Company"
                weight: 900
                color: Theme.strongText
            }
            ToolButton {
                objectName: "closeSheetButton"
                ToolTip.visible: hovered || visualFocus
                ToolTip.text: "Close"
                Accessible.name: "Close"
                contentItem: Icon { name: "close"; size: 24; color: Theme.strongText }
                onClicked: sheet.close()
            }
        }

        AppText {
            Layout.topMargin: 14
            Layout.fillWidth: true
            text: "Create a company workspace for its branches. A join code will be generated automatically after creation."
            color: Theme.mutedText
            wrapMode: Text.Wrap
            lineHeightMode: Text.ProportionalHeight
            lineHeight: 1.35
        }

        AppTextField {
            id: nameField
            objectName: "companyNameField"
            Layout.topMargin: 18
            Layout.fillWidth: true
            label: "Company name"
            placeholderText: activeFocus && text.length === 0 ? "Example: Elite Foods" : ""
            leadingIcon: "business_outlined"
            maximumLength: CompanyOverview.nameMaxLength
            EnterKey.type: Qt.EnterKeyDone
            onAccepted: sheet.submit() // its message stays until the next submit
        }

        Rectangle {
            Layout.topMargin: nameField.errorText.length > 0 ? 38 : 18
            Layout.fillWidth: true
            implicitHeight: infoRow.implicitHeight + 24
            color: Theme.lightFill
            border.width: 1
            border.color: Theme.hairline
            radius: 8
            RowLayout {
                id: infoRow
                anchors.fill: parent
                anchors.margins: 12
                spacing: 10
                Icon { name: "key_outlined"; size: 18; color: Theme.mutedText }
                AppText {
                    Layout.fillWidth: true
                    text: "Use the generated join code to link desktop branches."
                    font: Theme.font({ size: 12, weight: 400, spacing: 0 })
                    lineHeight: 16
                    color: Theme.mutedText
                    wrapMode: Text.Wrap
                }
            }
        }

        RowLayout {
            Layout.topMargin: 20
            Layout.fillWidth: true
            spacing: 12
            Button {
                objectName: "cancelCreateButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                implicitHeight: Theme.buttonHeight
                text: "Cancel"
                flat: true
                contentItem: AppText {
                    text: "Cancel"
                    horizontalAlignment: Text.AlignHCenter
                    textStyle: Theme.labelLarge
                    weight: 700
                    color: Theme.accent
                }
                background: Rectangle {
                    radius: Theme.buttonRadius
                    color: Theme.surface
                    border.width: 1
                    border.color: Theme.hairline
                }
                onClicked: sheet.close()
            }
            RaisedButton {
                objectName: "confirmCreateButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: "Create"
                iconName: "add_business_outlined"
                onClicked: sheet.submit()
            }
        }
    }
}
