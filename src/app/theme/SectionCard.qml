import QtQuick
import QtQuick.Controls

// The card of every feature screen: the theme's card, 16 px insets unless
// given, an optional tap action with a ripple clipped to its radius.
AppCard {
    id: card

    property color fill: Theme.surface
    property var tapAction: null
    property real insets: 16

    padding: insets
    background: Rectangle {
        color: card.fill
        radius: Theme.cardRadius
        border.width: 1
        border.color: Theme.hairline

        Rectangle {
            anchors.fill: parent
            radius: Theme.cardRadius
            color: Theme.accent
            opacity: tap.pressed ? 0.10 : hover.hovered ? 0.04 : 0
            visible: card.tapAction !== null
            Behavior on opacity { NumberAnimation { duration: 120 } }
        }
    }

    TapHandler {
        id: tap
        enabled: card.tapAction !== null
        onTapped: card.tapAction.call(card)
    }
    HoverHandler {
        id: hover
        enabled: card.tapAction !== null
        cursorShape: Qt.PointingHandCursor
    }
}
