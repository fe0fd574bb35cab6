import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T

// A popup (a sheet, a panel) that the screen holding it does not wait for:
// it is made in the spare time between frames once the screen shows, and
// at once when it is asked to open before it is ready. It shows over the
// holder's window.
Loader {
    id: holder

    // Any popup: a drawer or a dialog as well.
    readonly property T.Popup popup: holder.item as T.Popup

    asynchronous: true

    function open() {
        holder.asynchronous = false // completes a making still under way
        if (holder.popup)
            holder.popup.open()
    }
    function close() {
        if (holder.popup)
            holder.popup.close()
    }

    // Made by a loader, the popup has no item of its own to find the window
    // through.
    Binding {
        target: holder.popup
        property: "parent"
        value: holder.Overlay.overlay
        when: holder.popup !== null
    }
}
