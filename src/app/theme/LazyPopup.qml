import QtQuick
import QtQuick.Controls

// A popup (a sheet, a panel) that the screen holding it does not wait for:
// it is made in the spare time between frames once the screen shows, and
// at once when it is asked to open before it is ready.
Loader {
    id: holder

    readonly property Popup popup: holder.item as Popup

    asynchronous: true

    function open() {
        holder.asynchronous = false // completes a making still under way
        holder.popup.open()
    }
    function close() {
        if (holder.popup)
            holder.popup.close()
    }
}
