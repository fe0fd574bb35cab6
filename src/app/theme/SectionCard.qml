import QtQuick
import QtQuick.Controls

// The card of every feature screen: the theme's card, 16 px insets unless
// given, an optional tap action with a ripple clipped to its radius. A card
// with an action is a button to the keyboard (Tab, Enter, Space) and to
// assistive tools: the place using it gives it its Accessible.name.
AppCard {
    id: card

    property color fill: Theme.surface
    property var tapAction: null
    property real insets: 16
    readonly property bool actionable: tapAction !== null
    // Whether Tab stops here (a row of a long list is one stop with its
    // list: see RowKeys).
    property bool tabStop: true

    function act() {
        if (card.actionable)
            card.tapAction.call(card)
    }

    padding: insets
    focusPolicy: actionable && tabStop ? Qt.StrongFocus : Qt.ClickFocus
    Accessible.role: actionable ? Accessible.Button : Accessible.Pane
    Accessible.onPressAction: act()
    // Only the card's own keys: a field inside it keeps its Space and Enter.
    function keyAct(event) {
        event.accepted = card.actionable && card.activeFocus
        if (event.accepted)
            card.act()
    }
    Keys.onReturnPressed: event => keyAct(event)
    Keys.onEnterPressed: event => keyAct(event)
    Keys.onSpacePressed: event => keyAct(event)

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
            visible: card.actionable
            Behavior on opacity { NumberAnimation { duration: 120 } }
        }
        FocusRing { control: card; radius: Theme.cardRadius + gap }
    }

    TapHandler {
        id: tap
        enabled: card.actionable
        onTapped: card.act()
    }
    HoverHandler {
        id: hover
        enabled: card.actionable
        cursorShape: Qt.PointingHandCursor
    }
}
