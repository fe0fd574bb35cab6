import QtQuick
import Tarnvale.Theme

// The radio mark of a choice: filled in the accent when selected.
Icon {
    property bool selected: false
    codePoint: selected ? 0xE503 : 0xE504
    color: selected ? Theme.accent : Theme.mutedText
    size: 24
}
