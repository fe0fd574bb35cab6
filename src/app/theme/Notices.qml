pragma Singleton
import QtQuick

// Asks the window's notice host for a notice: shown for 4 seconds, and only
// while `owner` (the view that asked) is still shown. No owner: while the
// window is.
QtObject {
    signal requested(string text, Item owner)

    function show(text, owner) {
        requested(text, owner === undefined ? null : owner)
    }
}
