import QtQuick
import QtQuick.Controls

// A modal sheet rising from the bottom of the window that the owner drags,
// anywhere on it, between `minFraction` and `maxFraction` of the window's
// height. Dragging up grows the sheet first and scrolls its content only
// once the sheet is at its largest; dragging down scrolls the content back
// to its top first and then shrinks the sheet. Let go below `minFraction`,
// it closes; elsewhere it stays where it was left (no snapping). The wheel
// scrolls the content. Each opening starts at `initialFraction`, scrolled
// to the top. Esc and a press outside close it.
Drawer {
    id: sheet

    default property alias content: body.data
    readonly property alias flickable: flick
    property real initialFraction: 0.72
    property real minFraction: 0.45
    property real maxFraction: 0.92
    property real fraction: initialFraction
    // The space around the content: left and right, top, bottom.
    property real edgeSpace: 20
    property real topSpace: 18
    property real bottomSpace: 24
    readonly property real windowHeight: parent ? parent.height : 800
    readonly property bool dragging: drag.active

    edge: Qt.BottomEdge
    dragMargin: 0 // opened from its row only, never by dragging the window's edge
    modal: true
    width: parent ? parent.width : 600
    height: windowHeight * fraction
    padding: 0

    // The keyboard goes back where it was when the sheet closes.
    property Item returnFocus: null
    onAboutToShow: {
        sheet.fraction = sheet.initialFraction
        flick.contentY = 0
        returnFocus = parent ? parent.Window.activeFocusItem : null
    }
    // Back to what opened it, or to the window when that has gone meanwhile.
    function giveBackFocus() {
        if (returnFocus && returnFocus.visible && returnFocus.enabled)
            returnFocus.forceActiveFocus()
        else if (parent && parent.Window.contentItem)
            parent.Window.contentItem.forceActiveFocus()
    }
    onAboutToHide: giveBackFocus()
    // Once more when closed: the drawer's own closing moves the focus too.
    onClosed: {
        giveBackFocus()
        returnFocus = null
    }

    // The arrows and page keys scroll the content, as the wheel does.
    function scrollBy(step) {
        const maxScroll = Math.max(0, flick.contentHeight - flick.height)
        flick.contentY = Math.max(0, Math.min(maxScroll, flick.contentY + step))
    }

    // Moves the finger's vertical travel `dy` (down is positive) into the
    // sheet's height and the content's scroll, in the order described above.
    function follow(dy) {
        const maxScroll = Math.max(0, flick.contentHeight - flick.height)
        if (dy < 0) {
            const grow = Math.min(-dy, Math.max(0, (sheet.maxFraction - sheet.fraction) * sheet.windowHeight))
            sheet.fraction = Math.min(sheet.maxFraction, sheet.fraction + grow / sheet.windowHeight)
            flick.contentY = Math.min(maxScroll, flick.contentY - dy - grow)
        } else if (dy > 0) {
            const back = Math.min(dy, flick.contentY)
            flick.contentY -= back
            sheet.fraction = Math.max(0, sheet.fraction - (dy - back) / sheet.windowHeight)
        }
    }

    background: Rectangle {
        color: Theme.surfaceContainerLow
        radius: Theme.sheetRadius
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: parent.radius; color: parent.color }
        Rectangle {
            objectName: "sheetHandle"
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
        focus: true
        Keys.onUpPressed: sheet.scrollBy(-48)
        Keys.onDownPressed: sheet.scrollBy(48)
        Keys.onPressed: event => {
            if (event.key === Qt.Key_PageUp || event.key === Qt.Key_PageDown)
                sheet.scrollBy((event.key === Qt.Key_PageUp ? -1 : 1) * flick.height * 0.9)
            else if (event.key === Qt.Key_Home || event.key === Qt.Key_End)
                sheet.scrollBy((event.key === Qt.Key_Home ? -1 : 1) * flick.contentHeight)
            else
                event.accepted = false
        }

        Flickable {
            id: flick
            objectName: "sheetFlick"
            anchors.fill: parent
            interactive: false // scrolled by the sheet's drag and the wheel
            clip: true
            contentWidth: width
            contentHeight: body.height + sheet.topSpace + sheet.bottomSpace
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            Item {
                id: body
                x: sheet.edgeSpace
                y: sheet.topSpace
                width: flick.width - 2 * sheet.edgeSpace
                height: childrenRect.height
            }
        }

        DragHandler {
            id: drag
            target: null
            xAxis.enabled: false
            property real lastY: 0
            onActiveChanged: {
                if (drag.active) {
                    drag.lastY = 0
                    flick.cancelFlick()
                } else if (sheet.fraction < sheet.minFraction) {
                    sheet.close()
                } else if (sheet.fraction >= sheet.maxFraction) {
                    // At its largest the content carries on as flicked.
                    flick.flick(0, drag.centroid.velocity.y)
                }
            }
            onTranslationChanged: {
                if (!drag.active)
                    return
                sheet.follow(drag.translation.y - drag.lastY)
                drag.lastY = drag.translation.y
            }
        }

        WheelHandler {
            target: null
            onWheel: event => sheet.scrollBy(-(event.pixelDelta.y !== 0 ? event.pixelDelta.y : event.angleDelta.y / 120 * 72))
        }
    }
}
