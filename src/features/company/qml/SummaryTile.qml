import QtQuick
import QtQuick.Layouts
import Tarnvale.Theme

// One count of the company overview: icon, value, label.
SectionCard {
    id: tile

    property string iconName
    property color tone: Theme.accent
    property int value: 0
    property string label

    Accessible.name: label + ", " + value

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 0
        Icon { name: tile.iconName; size: 22; color: tile.tone }
        AppText {
            objectName: "tileValue"
            Layout.topMargin: 10
            text: String(tile.value)
            font: Theme.font({ size: 20, weight: 900, spacing: 0 })
            lineHeight: 26
            color: Theme.strongText
        }
        AppText {
            objectName: "tileLabel"
            Layout.topMargin: 2
            Layout.fillWidth: true
            text: tile.label
            color: Theme.mutedText
            maximumLineCount: 2
            wrapMode: Text.Wrap
            elide: Text.ElideRight
        }
    }
}
