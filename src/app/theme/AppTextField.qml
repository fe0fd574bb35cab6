import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// A form field: white fill, outlined border of radius 12 (1 px hairline when
// idle, 2 px primary when focused, error colour with a message below when
// `errorText` is set), a label that floats into the border when the field
// has focus or text, and an optional leading icon and trailing item.
TextField {
    id: field

    property string label
    property string errorText
    property string leadingIcon: ""
    property alias trailing: trailingSlot.data

    readonly property bool floating: activeFocus || text.length > 0 || preeditText.length > 0
    readonly property color accentColor: errorText.length > 0 ? Theme.error : Theme.primary

    implicitHeight: 56
    topPadding: 16
    bottomPadding: 16
    leftPadding: leadingIcon !== "" ? 48 : 16
    rightPadding: trailingSlot.children.length > 0 ? 48 : 16
    bottomInset: 0
    topInset: 0
    font: Theme.font(Theme.bodyLarge)
    color: Theme.colorOnSurface
    selectionColor: Theme.primaryContainer
    selectedTextColor: Theme.colorOnSurface
    placeholderText: ""
    Material.accent: accentColor
    selectByMouse: true
    // Read as its label, and its error when it has one. The description
    // holds the label too: Qt reads no name for a password field.
    Accessible.name: label
    Accessible.description: errorText.length > 0 ? label + ": " + errorText : label

    background: Rectangle {
        implicitWidth: 280
        implicitHeight: 56
        radius: Theme.fieldRadius
        color: Theme.surface
        border.width: field.activeFocus || field.errorText.length > 0 ? 2 : 1
        border.color: field.errorText.length > 0 ? Theme.error
                    : field.activeFocus ? Theme.primary : Theme.hairline

        Icon {
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            name: field.leadingIcon
            color: field.activeFocus ? field.accentColor : Theme.colorOnSurfaceVariant
        }

        // The label: inside the field while it is empty and idle, in the
        // top border otherwise (on a patch of fill that cuts the border).
        Rectangle {
            x: field.floating ? 12 : field.leftPadding - 4
            y: field.floating ? -height / 2 : (parent.height - height) / 2
            width: labelText.implicitWidth + 8
            height: labelText.implicitHeight
            color: field.floating ? Theme.surface : "transparent"
            visible: field.label.length > 0
            Behavior on y { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
            Behavior on x { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }

            Text {
                id: labelText
                objectName: "fieldLabel"
                anchors.centerIn: parent
                text: field.label
                font: Theme.font(field.floating ? Theme.bodySmall : Theme.bodyLarge)
                color: field.errorText.length > 0 ? Theme.error
                     : field.activeFocus ? Theme.primary : Theme.colorOnSurfaceVariant
            }
        }

        Item {
            id: trailingSlot
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            width: childrenRect.width
            height: childrenRect.height
        }

        AppText {
            objectName: "fieldError"
            anchors.top: parent.bottom
            anchors.topMargin: 4
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.right: parent.right
            text: field.errorText
            visible: text.length > 0
            textStyle: Theme.bodySmall
            color: Theme.error
            elide: Text.ElideRight
        }
    }
}
