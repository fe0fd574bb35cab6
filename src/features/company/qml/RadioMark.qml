import QtQuick
import Tarnvale.Theme

// The radio mark of a choice: filled in the accent when selected.
Icon {
    property bool selected: false
    name: selected ? "radio_button_checked" : "radio_button_off"
    color: selected ? Theme.accent : Theme.mutedText
    size: 24
}
