import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnvale.Theme
import Tarnvale.Auth

// The wide layout's navigation: header with company and branch, profile
// card, and the six destinations. 278 px wide, 84 px collapsed.
Rectangle {
    id: rail

    property bool collapsed: false
    property int currentIndex: 0
    property string title
    property string subtitle
    signal toggle
    signal selected(int index)

    width: collapsed ? 84 : 278
    Behavior on width { NumberAnimation { duration: 220; easing.type: Easing.OutCubic } }
    color: Theme.surface
    clip: true

    Rectangle {
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 1
        color: Theme.hairline
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.rightMargin: 1
        spacing: 0

        // Header.
        Item {
            Layout.fillWidth: true
            implicitHeight: rail.collapsed ? collapsedHeader.implicitHeight + 22 : expandedHeader.implicitHeight + 26

            RowLayout {
                id: expandedHeader
                visible: !rail.collapsed
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.leftMargin: 14
                anchors.topMargin: 14
                anchors.rightMargin: 12
                spacing: 12

                LogoBox {}
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 3
                    AppText {
                        objectName: "railTitle"
                        Layout.fillWidth: true
                        text: rail.title
                        font: Theme.font({ size: 15, weight: 900, spacing: 0 })
                        lineHeight: 20
                        color: Theme.strongText
                        elide: Text.ElideRight
                    }
                    AppText {
                        objectName: "railSubtitle"
                        Layout.fillWidth: true
                        text: rail.subtitle
                        font: Theme.font({ size: 12, weight: 700, spacing: 0 })
                        lineHeight: 16
                        color: Theme.mutedText
                        elide: Text.ElideRight
                    }
                }
                ToolButton {
                    id: collapseButton
                    objectName: "collapseButton"
                    icon.width: 24
                    contentItem: Icon { name: "menu_rounded"; size: 24; color: Theme.strongText }
                    ToolTip.visible: hovered || visualFocus
                    ToolTip.text: "Collapse navigation"
                    Accessible.name: "Collapse navigation"
                    onClicked: {
                        const keyboard = visualFocus
                        rail.toggle()
                        if (keyboard)
                            expandButton.forceActiveFocus(Qt.TabFocusReason)
                    }
                }
            }

            ColumnLayout {
                id: collapsedHeader
                visible: rail.collapsed
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.top: parent.top
                anchors.topMargin: 12
                spacing: 8
                LogoBox { Layout.alignment: Qt.AlignHCenter }
                ToolButton {
                    id: expandButton
                    objectName: "expandButton"
                    Layout.alignment: Qt.AlignHCenter
                    implicitWidth: 40
                    implicitHeight: 40
                    padding: 0
                    contentItem: Item {
                        Icon { anchors.centerIn: parent; name: "menu_open_rounded"; size: 21; color: Theme.strongText }
                    }
                    ToolTip.visible: hovered || visualFocus
                    ToolTip.text: "Expand navigation"
                    Accessible.name: "Expand navigation"
                    onClicked: {
                        const keyboard = visualFocus
                        rail.toggle()
                        if (keyboard)
                            collapseButton.forceActiveFocus(Qt.TabFocusReason)
                    }
                }
            }
        }

        // Profile card.
        Rectangle {
            objectName: "profileCard"
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            implicitHeight: profileRow.implicitHeight + 2 * profileRow.anchors.margins // follows the animated inset
            color: Theme.lightFill
            border.width: 1
            border.color: Theme.hairline
            radius: 14

            RowLayout {
                id: profileRow
                anchors.fill: parent
                anchors.margins: rail.collapsed ? 8 : 12
                Behavior on anchors.margins { NumberAnimation { duration: 180 } }
                spacing: 10

                Rectangle {
                    Layout.alignment: rail.collapsed ? Qt.AlignHCenter : Qt.AlignLeft
                    width: 34
                    height: 34
                    radius: 17
                    color: Theme.accent
                    AppText {
                        objectName: "avatarInitial"
                        anchors.centerIn: parent
                        text: Account.initial
                        font: Theme.font({ size: 14, weight: 900, spacing: 0 })
                        color: "white"
                    }
                }
                ColumnLayout {
                    visible: !rail.collapsed
                    Layout.fillWidth: true
                    spacing: 2
                    AppText {
                        objectName: "profileName"
                        Layout.fillWidth: true
                        text: Account.displayName
                        font: Theme.font({ size: 13, weight: 900, spacing: 0 })
                        lineHeight: 18
                        color: Theme.strongText
                        elide: Text.ElideRight
                    }
                    AppText {
                        objectName: "profileEmail"
                        Layout.fillWidth: true
                        text: Account.hasUser ? Account.userEmail : "Signed in"
                        font: Theme.font({ size: 11, weight: 600, spacing: 0 })
                        lineHeight: 14
                        color: Theme.mutedText
                        elide: Text.ElideRight
                    }
                }
            }
        }

        Item { implicitHeight: 12 }

        // Destinations.
        ListView {
            objectName: "railDestinations"
            Layout.fillWidth: true
            Layout.fillHeight: true
            leftMargin: 12
            rightMargin: 12
            topMargin: 4
            bottomMargin: 4
            spacing: 6
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: App.router.destinations
            delegate: RailItem {
                required property int index
                required property var modelData
                width: ListView.view.width - 24
                objectName: "railItem" + index
                destination: modelData
                selected: index === rail.currentIndex
                collapsed: rail.collapsed
                onClicked: rail.selected(index)
            }
        }
    }

    component LogoBox: Rectangle {
        width: 44
        height: 44
        radius: 14
        color: Qt.rgba(0x1E / 255, 0x3A / 255, 0x8A / 255, 0.08)
        Image {
            anchors.fill: parent
            anchors.margins: 6
            source: "qrc:/logo.png"
            sourceSize.width: 64; sourceSize.height: 64
            smooth: true
        }
    }
}
