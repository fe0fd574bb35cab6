import QtQuick

// Keeps the card being read under the same point while the list around it
// changes (a refresh bringing new rows above it, older ones going): the
// model tells which rows come and go, and the card's place is put back once
// they have. At the top of the list nothing is held: new rows show there.
// Declared inside a ListView or GridView: `PlaceKeeper { view: grid }`.
Item {
    id: keeper

    // The ListView or GridView (both answer indexAt, itemAtIndex and
    // positionViewAtIndex).
    required property var view

    property int heldIndex: -1
    property real heldOffset: 0

    visible: false

    function firstShown() {
        const v = keeper.view
        const x = v.cellWidth !== undefined ? v.cellWidth / 2 : v.width / 2
        for (let at = v.contentY + 1; at < v.contentY + v.height; at += 16) {
            const i = v.indexAt(x, at)
            if (i >= 0)
                return i
        }
        return -1
    }
    function hold() {
        const v = keeper.view
        if (keeper.heldIndex >= 0 || v.contentY <= v.originY + 1)
            return
        const index = keeper.firstShown()
        const card = index >= 0 ? v.itemAtIndex(index) : null
        if (!card)
            return
        keeper.heldIndex = index
        keeper.heldOffset = card.y - v.contentY
        putBack.restart()
    }
    function restore() {
        const v = keeper.view
        if (keeper.heldIndex >= 0 && keeper.heldIndex < v.count) {
            v.positionViewAtIndex(keeper.heldIndex, GridView.Beginning)
            const card = v.itemAtIndex(keeper.heldIndex)
            if (card)
                v.contentY = card.y - keeper.heldOffset
        }
        keeper.heldIndex = -1
    }

    Connections {
        target: keeper.view ? keeper.view.model : null
        function onRowsAboutToBeInserted() { keeper.hold() }
        function onRowsAboutToBeRemoved() { keeper.hold() }
        function onRowsInserted(parent, first, last) {
            if (keeper.heldIndex >= first)
                keeper.heldIndex += last - first + 1
        }
        function onRowsRemoved(parent, first, last) {
            if (keeper.heldIndex > last)
                keeper.heldIndex -= last - first + 1
            else if (keeper.heldIndex >= first)
                keeper.heldIndex = -1 // the card read is gone
        }
        function onModelReset() { keeper.heldIndex = -1 }
    }

    // Once every change of this turn is in.
    Timer { id: putBack; interval: 0; onTriggered: keeper.restore() }
}
