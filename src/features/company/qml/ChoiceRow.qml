import QtQuick
import QtQuick.Layouts
import Tarnvale.Theme

// One choice of the scope panel: icon box, title and subtitle, radio mark.
SectionCard {
    id: row

    property string title
    property string subtitle
    property string iconName: ""
    property bool selected: false
    signal chosen

    tapAction: () => row.chosen()
    actionRole: Accessible.RadioButton
    checked: selected
    Accessible.name: title
    Accessible.description: subtitle
    fill: selected ? Qt.rgba(0x1E / 255, 0x3A / 255, 0x8A / 255, 0.05) : Theme.surface

    RowLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 12

        Rectangle {
            width: 38
            height: 38
            radius: 8
            color: Qt.rgba(0x1E / 255, 0x3A / 255, 0x8A / 255, 0.08)
            Icon { anchors.centerIn: parent; name: row.iconName; size: 20; color: Theme.accent }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3
            AppText {
                Layout.fillWidth: true
                text: row.title
                weight: 800
                color: Theme.strongText
                elide: Text.ElideRight
            }
            AppText {
                Layout.fillWidth: true
                text: row.subtitle
                font: Theme.font({ size: 12, weight: 400, spacing: 0 })
                lineHeight: 16
                color: Theme.mutedText
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
            }
        }
        RadioMark { selected: row.selected }
    }
}
