import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnvale.Theme

// One destination of the side rail.
ItemDelegate {
    id: item

    property var destination
    property bool selected: false
    property bool collapsed: false

    implicitHeight: 48
    padding: 0
    leftPadding: collapsed ? 0 : 14
    rightPadding: collapsed ? 0 : 14
    Behavior on leftPadding { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }

    Accessible.name: destination.label
    focusPolicy: Qt.StrongFocus
    ToolTip.visible: collapsed && (hovered || visualFocus)
    ToolTip.text: destination.label
    Accessible.selected: selected

    background: Rectangle {
        radius: 14
        color: item.selected ? Qt.rgba(0x1E / 255, 0x3A / 255, 0x8A / 255, 0.10)
             : item.down ? Qt.rgba(0x1E / 255, 0x3A / 255, 0x8A / 255, 0.08)
             : item.hovered ? Qt.rgba(0x1E / 255, 0x3A / 255, 0x8A / 255, 0.04) : "transparent"
        border.width: 1
        border.color: item.selected ? Qt.rgba(0x1E / 255, 0x3A / 255, 0x8A / 255, 0.16) : "transparent"
        Behavior on color { ColorAnimation { duration: 180; easing.type: Easing.OutCubic } }
        FocusRing { control: item; radius: 17 }
    }

    contentItem: Item {
        RowLayout {
            anchors.fill: parent
            spacing: 12
            visible: !item.collapsed
            Icon {
                name: item.selected ? item.destination.selectedIcon : item.destination.idleIcon
                size: 22
                color: item.selected ? Theme.accent : Theme.mutedText
            }
            AppText {
                objectName: "railLabel"
                Layout.fillWidth: true
                text: item.destination.label
                font: Theme.font({ size: 14, weight: item.selected ? 900 : 700, spacing: 0 })
                color: item.selected ? Theme.strongText : Theme.mutedText
                elide: Text.ElideRight
            }
            // Its size is the layout's to keep (a width changed while the
            // rail is collapsed is not laid out again on expanding): the
            // selection only fades it in and out.
            Rectangle {
                objectName: "selectedDot"
                Layout.preferredWidth: 6
                Layout.preferredHeight: 6
                radius: 3
                color: Theme.accent
                opacity: item.selected ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }
            }
        }
        Icon {
            visible: item.collapsed
            anchors.centerIn: parent
            name: item.selected ? item.destination.selectedIcon : item.destination.idleIcon
            size: 22
            color: item.selected ? Theme.accent : Theme.mutedText
        }
    }
}
