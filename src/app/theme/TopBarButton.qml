import QtQuick
import QtQuick.Controls

// An action in a top bar: one icon of 24, the same on every screen, with
// its purpose as tooltip and accessible name.
ToolButton {
    id: button

    property string iconName
    property color iconColor: Theme.strongText
    property string tip

    ToolTip.visible: (hovered || visualFocus) && tip.length > 0
    ToolTip.text: tip
    Accessible.name: tip

    // The icon keeps its size whatever room the button gives its content.
    contentItem: Item {
        implicitWidth: 24
        implicitHeight: 24
        Icon {
            objectName: "topBarIcon"
            anchors.centerIn: parent
            name: button.iconName
            size: 24
            color: button.iconColor
        }
    }
    FocusRing { control: button; gap: -2; radius: width / 2 }
}
