import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tarnvale.Theme

// A company with its branch count and its join code, which a desktop till
// needs to link itself to the company.
SectionCard {
    id: card

    property string name
    property string initial
    property string countText
    property string code
    property string codeText
    property bool hasCode: false
    // How to link a till, for a company without one; empty otherwise.
    property string linkHint

    signal copyRequested(string code)

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 14

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Rectangle {
                width: 44
                height: 44
                radius: 22
                color: Qt.rgba(0x1E / 255, 0x3A / 255, 0x8A / 255, 0.10)
                AppText {
                    objectName: "companyInitial"
                    anchors.centerIn: parent
                    text: card.initial
                    weight: 900
                    textStyle: Theme.titleMedium
                    color: Theme.accent
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                AppText {
                    objectName: "companyName"
                    Layout.fillWidth: true
                    text: card.name
                    font: Theme.font({ size: 16, weight: 800, spacing: 0 })
                    lineHeight: 22
                    color: Theme.strongText
                    maximumLineCount: 2
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                }
                AppText {
                    objectName: "companyBranchCount"
                    Layout.fillWidth: true
                    text: card.countText
                    font: Theme.font({ size: 12, weight: 400, spacing: 0 })
                    lineHeight: 16
                    color: Theme.mutedText
                }
            }
        }

        Rectangle {
            objectName: "joinCodeBox"
            Layout.fillWidth: true
            implicitHeight: codeRow.implicitHeight + 20
            color: Theme.lightFill
            border.width: 1
            border.color: Theme.hairline
            radius: 8

            RowLayout {
                id: codeRow
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                anchors.topMargin: 10
                anchors.bottomMargin: 10
                spacing: 8
                Icon { name: "key_outlined"; size: 18; color: Theme.mutedText }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    AppText {
                        text: "Join code"
                        font: Theme.font({ size: 11, weight: 400, spacing: 0 })
                        lineHeight: 16
                        color: Theme.mutedText
                    }
                    AppText {
                        objectName: "joinCode"
                        Layout.fillWidth: true
                        text: card.codeText
                        font: Theme.font({ size: 14, weight: 900, spacing: 0.8 })
                        lineHeight: 20
                        color: Theme.strongText
                        maximumLineCount: 2
                        wrapMode: Text.WrapAnywhere
                        elide: Text.ElideRight
                    }
                }
                RoundButton {
                    id: copyButton
                    objectName: "copyCodeButton"
                    enabled: card.hasCode
                    flat: true
                    implicitWidth: 40
                    implicitHeight: 40
                    padding: 0
                    Material.background: Theme.secondaryContainer
                    background: Rectangle {
                        radius: 20
                        color: Theme.secondaryContainer
                        opacity: parent.enabled ? 1 : 0.38
                        FocusRing { control: copyButton; radius: 23 }
                    }
                    contentItem: Item {
                        Icon {
                            anchors.centerIn: parent
                            name: "content_copy_rounded"
                            size: 18
                            color: Theme.colorOnSecondaryContainer
                            opacity: card.hasCode ? 1 : 0.38
                        }
                    }
                    ToolTip.visible: hovered || visualFocus
                    ToolTip.text: "Copy company code"
                    Accessible.name: "Copy join code for " + card.name
                    onClicked: card.copyRequested(card.code)
                }
            }
        }
        AppText {
            objectName: "linkHint"
            Layout.fillWidth: true
            Layout.preferredWidth: 0 // wraps in the card's width, never widens it
            visible: card.linkHint.length > 0
            text: card.linkHint
            textStyle: Theme.bodySmall
            color: Theme.mutedText
            wrapMode: Text.Wrap
        }
    }
}
