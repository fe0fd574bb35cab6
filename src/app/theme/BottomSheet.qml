import QtQuick
import QtQuick.Controls

// A modal bottom sheet: surfaceContainerLow, 28 px top radius, drag handle,
// as tall as its content up to `maxFraction` of the window. Esc closes it.
Drawer {
    id: sheet

    default property alias content: body.data
    property real maxFraction: 1.0
    property real bodyHeight: body.childrenRect.height

    edge: Qt.BottomEdge
    dragMargin: 0 // opened from its row only, never by dragging the window's edge
    // Once asked to close, the window is the owner's again at once (Ctrl+1,
    // F5 and typing work during the slide-out), and the keyboard goes back
    // where it was.
    modal: !closing
    closePolicy: closing ? Popup.NoAutoClose : Popup.CloseOnEscape | Popup.CloseOnPressOutside
    property bool closing: false
    property Item returnFocus: null
    onAboutToShow: {
        closing = false
        returnFocus = parent ? parent.Window.activeFocusItem : null
    }
    function giveBackFocus() {
        if (returnFocus)
            returnFocus.forceActiveFocus()
        else if (parent && parent.Window.contentItem)
            parent.Window.contentItem.forceActiveFocus()
    }
    onAboutToHide: {
        closing = true
        giveBackFocus()
    }
    // Once more when closed: the drawer's own closing moves the focus too.
    onClosed: {
        giveBackFocus()
        returnFocus = null
    }
    width: parent ? parent.width : 600
    height: Math.min((parent ? parent.height : 800) * maxFraction, bodyHeight + 18 + 20)
    topPadding: 18
    bottomPadding: 20
    leftPadding: 20
    rightPadding: 20

    background: Rectangle {
        color: Theme.surfaceContainerLow
        radius: Theme.sheetRadius
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: parent.radius; color: parent.color }
        Rectangle {
            width: 32
            height: 4
            radius: 2
            color: Theme.outlineVariant
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            anchors.topMargin: 8
        }
    }

    contentItem: Item {
        Item {
            id: body
            width: parent.width
            height: parent.height
        }
    }
}
