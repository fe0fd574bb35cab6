import QtQuick
import QtQuick.Controls
import Tarnvale.Theme

// The card of every feature screen: the theme's card, 16 px insets unless
// given, an optional tap action with a ripple clipped to its radius.
AppCard {
    id: card

    property color fill: Theme.surface
    property var onTap: null
    property real insets: 16

    padding: insets
    background: Rectangle {
        color: card.fill
        radius: Theme.cardRadius
        border.width: 1
        border.color: Theme.hairline
        clip: true

        Rectangle {
            anchors.fill: parent
            radius: Theme.cardRadius
            color: Theme.accent
            opacity: tap.pressed ? 0.10 : tap.containsMouse ? 0.04 : 0
            visible: card.onTap !== null
        }
        MouseArea {
            id: tap
            anchors.fill: parent
            enabled: card.onTap !== null
            hoverEnabled: enabled
            cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
            onClicked: card.onTap()
        }
    }
}
