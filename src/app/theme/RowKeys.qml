import QtQuick

// Given a ListView or GridView whose rows act (open a sale, a
// shift). The keyboard meets the rows as one stop of Tab: the row last
// visited, or else the first in view. From there the arrows, Page Up,
// Page Down, Home and End go from row to row and scroll the view; Enter
// and Space are the row's own. A delegate binds its tab stop to
// `isTabStop(index)`, hands its keys to `handle(event, index)` and says
// when it takes the focus with `visited(index)`; `keyTarget` on the
// delegate names the item inside it that takes the focus, if not itself.
Item {
    id: keys

    // The ListView or GridView (as PlaceKeeper is given it).
    property var view: null
    property int keyIndex: -1
    property int tabIndex: 0

    function isTabStop(index) { return index === keys.tabIndex }
    function visited(index) {
        keys.keyIndex = index
        keys.tabIndex = index
    }

    // The row Tab stops at: the one last visited while it is built, else
    // the first one in view.
    function refresh() {
        const v = keys.view
        if (!v)
            return
        if (keys.keyIndex >= 0 && keys.keyIndex < v.count && v.itemAtIndex(keys.keyIndex)) {
            keys.tabIndex = keys.keyIndex
            return
        }
        const x = v.contentX + Math.min(v.width / 2, (v.cellWidth !== undefined ? v.cellWidth : v.width) / 2)
        for (let dy = 1; dy < v.height; dy += 16) {
            const i = v.indexAt(x, v.contentY + dy)
            if (i >= 0) {
                keys.tabIndex = i
                return
            }
        }
        keys.tabIndex = 0
    }

    function columns() {
        const v = keys.view
        if (v.columns !== undefined)
            return Math.max(1, v.columns)
        return v.cellWidth !== undefined ? Math.max(1, Math.floor(v.width / v.cellWidth)) : 1
    }

    function handle(event, index) {
        const v = keys.view
        const across = v.cellWidth !== undefined
        const cols = keys.columns()
        const rowHeight = across ? v.cellHeight : (v.itemAtIndex(index) ? v.itemAtIndex(index).height : 60)
        const page = cols * Math.max(1, Math.floor(v.height / Math.max(1, rowHeight)))
        let to = index
        switch (event.key) {
        case Qt.Key_Up: to = index - cols; break
        case Qt.Key_Down: to = index + cols; break
        case Qt.Key_Left: if (across) to = index - 1; break
        case Qt.Key_Right: if (across) to = index + 1; break
        case Qt.Key_PageUp: to = index - page; break
        case Qt.Key_PageDown: to = index + page; break
        case Qt.Key_Home: to = 0; break
        case Qt.Key_End: to = v.count - 1; break
        default:
            event.accepted = false
            return
        }
        event.accepted = true
        to = Math.max(0, Math.min(v.count - 1, to))
        if (to === index)
            return
        // The focus moves first: the row it leaves stays a stop of Tab
        // until then. The row taking it says so (visited).
        keys.keyIndex = to
        v.positionViewAtIndex(to, ListView.Contain)
        const item = v.itemAtIndex(to)
        if (item)
            (item.keyTarget ? item.keyTarget : item).forceActiveFocus(Qt.TabFocusReason)
        else
            keys.visited(to)
    }

    // Once a frame at most, however the view moves.
    Timer {
        id: soon
        interval: 0
        running: true
        onTriggered: keys.refresh()
    }
    Connections {
        target: keys.view
        function onContentYChanged() { soon.restart() }
        function onCountChanged() { soon.restart() }
        function onHeightChanged() { soon.restart() }
    }
}
