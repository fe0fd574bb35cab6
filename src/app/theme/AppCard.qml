import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// The card of every screen: white, flat, radius 16, a hairline border.
Pane {
    padding: 16
    Material.elevation: 0
    background: Rectangle {
        color: Theme.surface
        radius: Theme.cardRadius
        border.width: 1
        border.color: Theme.hairline
    }
}
