import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnvale.Theme

// The compact layout's navigation: a floating bar of six equal items.
Item {
    id: bar

    property int currentIndex: 0
    signal selected(int index)

    implicitHeight: 56 + 12 + 10

    // Shadow: black at 8 %, 8 px down, softened over a few layers.
    Repeater {
        model: 4
        Rectangle {
            required property int index
            x: 10 - index * 2
            y: 8 - index * 2 + 2
            width: frame.width + index * 4
            height: frame.height + index * 4
            radius: 22 + index * 2
            color: "black"
            opacity: 0.02
        }
    }

    Rectangle {
        id: frame
        x: 10
        y: 0
        width: parent.width - 20
        height: parent.height - 10
        radius: 22
        color: Theme.surface
        border.width: 1
        border.color: Theme.hairline

        RowLayout {
            anchors.fill: parent
            anchors.margins: 6
            spacing: 0

            Repeater {
                model: App.router.destinations
                delegate: ItemDelegate {
                    id: item
                    required property int index
                    required property var modelData
                    readonly property bool isSelected: index === bar.currentIndex

                    objectName: "barItem" + index
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.leftMargin: 2
                    Layout.rightMargin: 2
                    implicitHeight: 56
                    padding: 0
                    Accessible.name: modelData.label
                    focusPolicy: Qt.StrongFocus
                    ToolTip.visible: hovered
                    ToolTip.text: modelData.label
                    Accessible.selected: isSelected
                    onClicked: bar.selected(index)

                    background: Rectangle {
                        radius: 17
                        color: item.isSelected ? Theme.accent : item.down ? Qt.rgba(0x1E / 255, 0x3A / 255, 0x8A / 255, 0.08) : "transparent"
                        Behavior on color { ColorAnimation { duration: 220; easing.type: Easing.OutCubic } }
                        FocusRing { control: item; radius: 20 }
                    }

                    contentItem: Item {
                        // Selected and idle contents cross-fade.
                        Column {
                            objectName: "selected"
                            anchors.centerIn: parent
                            width: parent.width
                            spacing: 4
                            opacity: item.isSelected ? 1 : 0
                            Behavior on opacity { NumberAnimation { duration: 180; easing.type: item.isSelected ? Easing.OutCubic : Easing.InCubic } }
                            Icon {
                                anchors.horizontalCenter: parent.horizontalCenter
                                name: item.modelData.selectedIcon
                                size: 20
                                color: "white"
                            }
                            Text {
                                width: parent.width - 4
                                anchors.horizontalCenter: parent.horizontalCenter
                                horizontalAlignment: Text.AlignHCenter
                                text: item.modelData.label
                                font: Theme.font({ size: 11, weight: 900, spacing: 0 })
                                fontSizeMode: Text.HorizontalFit
                                minimumPixelSize: 6
                                color: "white"
                            }
                        }
                        Column {
                            objectName: "idle"
                            anchors.centerIn: parent
                            width: parent.width
                            spacing: 4
                            opacity: item.isSelected ? 0 : 1
                            Behavior on opacity { NumberAnimation { duration: 180; easing.type: item.isSelected ? Easing.InCubic : Easing.OutCubic } }
                            Icon {
                                anchors.horizontalCenter: parent.horizontalCenter
                                name: item.modelData.idleIcon
                                size: 21
                                color: Theme.mutedText
                            }
                            Text {
                                width: parent.width - 4
                                anchors.horizontalCenter: parent.horizontalCenter
                                horizontalAlignment: Text.AlignHCenter
                                text: item.modelData.label
                                font: Theme.font({ size: 10, weight: 700, spacing: 0 })
                                fontSizeMode: Text.HorizontalFit
                                minimumPixelSize: 6
                                color: Theme.mutedText
                            }
                        }
                    }
                }
            }
        }
    }
}
