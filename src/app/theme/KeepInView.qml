import QtQuick

// Declared inside a Flickable: scrolls it so that whatever takes the
// keyboard focus inside it (Tab through a long page or sheet) is in view.
Item {
    id: keeper

    readonly property var host: parent ? parent.parent : null
    // The Flickable: the one it is declared in unless given.
    property Flickable flickable: host && host.contentItem === parent ? host : null
    property real margin: 16
    readonly property Item focused: Window.activeFocusItem

    onFocusedChanged: {
        const f = keeper.flickable
        const item = keeper.focused
        if (!f || !item || !f.visible)
            return
        let inside = item
        while (inside && inside !== f.contentItem)
            inside = inside.parent
        if (!inside)
            return
        const top = item.mapToItem(f.contentItem, 0, 0).y
        const bottom = top + item.height
        const last = Math.max(f.originY, f.originY + f.contentHeight - f.height)
        if (top - margin < f.contentY)
            f.contentY = Math.max(f.originY, top - margin)
        else if (bottom + margin > f.contentY + f.height)
            f.contentY = Math.min(last, Math.max(f.originY, bottom + margin - f.height))
    }
}
