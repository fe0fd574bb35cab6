import QtQuick
import QtQuick.Controls

// The card of every feature screen: the theme's card, 16 px insets unless
// given, an optional tap action with a ripple clipped to its radius.
//
// A card with an action is a button to the keyboard (Tab, Enter, Space)
// and to assistive tools. Its face, an item over the whole card, takes the
// focus and carries the role: a control's own role (a pane) would hide
// any other. The place using the card gives it its Accessible.name (and
// description); a choice sets `actionRole` and `checked`.
AppCard {
    id: card

    property color fill: Theme.surface
    property var tapAction: null
    property real insets: 16
    readonly property bool actionable: tapAction !== null
    // Whether Tab stops here (a row of a long list is one stop with its
    // list: see RowKeys).
    property bool tabStop: true
    property int actionRole: Accessible.Button
    property bool checked: false
    // What the card's figure counts, shown as a tooltip on hover and read
    // as its description.
    property string tip
    // What takes the keyboard focus when the card acts.
    readonly property Item focusItem: face

    function act() {
        if (card.actionable)
            card.tapAction.call(card)
    }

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
            visible: card.actionable
            Behavior on opacity { NumberAnimation { duration: 120 } }
        }
        // Inside the card's edge, so that a list that clips its cards
        // keeps it whole; white on a card filled with the accent.
        Rectangle {
            objectName: "focusRing"
            anchors.fill: parent
            anchors.margins: 2
            radius: Theme.cardRadius - 2
            color: "transparent"
            border.width: 2
            border.color: Qt.colorEqual(card.fill, Theme.accent) ? Theme.colorOnPrimary : Theme.accent
            visible: face.activeFocus
        }
    }

    Item {
        id: face
        objectName: "cardFace"
        parent: card
        anchors.fill: parent
        visible: card.actionable
        activeFocusOnTab: card.actionable && card.tabStop
        Accessible.role: card.actionRole
        Accessible.name: card.Accessible.name
        Accessible.description: card.Accessible.description
        Accessible.focusable: true
        Accessible.checkable: card.actionRole === Accessible.RadioButton
        Accessible.checked: card.checked
        Accessible.onPressAction: card.act()
        Keys.onReturnPressed: card.act()
        Keys.onEnterPressed: card.act()
        Keys.onSpacePressed: card.act()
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
    HoverHandler {
        id: tipHover
        enabled: card.tip.length > 0
    }
    ToolTip.visible: card.tip.length > 0 && (tipHover.hovered || face.activeFocus)
    ToolTip.delay: 400
    ToolTip.text: card.tip
}
