import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnvale.Theme

// One key figure: a tinted icon box, the label and the value.
SectionCard {
    id: tile

    property string label
    property string value
    property string iconName
    property color tone: Theme.accent
    // The change against the period before (an entry of Comparison.changes).
    property var change: ({})

    Accessible.name: label + ", " + value
    // What the figure counts, then the figure of the period before.
    ToolTip.text: tile.change.tip ? tile.tip + "\n" + tile.change.tip : tile.tip
    Accessible.description: tip
    leftPadding: 14
    rightPadding: 14
    topPadding: 12
    bottomPadding: 12

    RowLayout {
        anchors.fill: parent
        spacing: 12
        Rectangle {
            implicitWidth: 38
            implicitHeight: 38
            radius: 8
            color: Qt.rgba(tile.tone.r, tile.tone.g, tile.tone.b, 0.10)
            Icon {
                anchors.centerIn: parent
                name: tile.iconName
                size: 19
                color: tile.tone
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 5
            AppText {
                objectName: "tileLabel"
                Layout.fillWidth: true
                text: tile.label
                font: Theme.font({ size: 12, weight: 400, spacing: 0 })
                lineHeight: 13
                maximumLineCount: 1
                elide: Text.ElideRight
                color: Theme.mutedText
            }
            AppText {
                objectName: "tileValue"
                Layout.fillWidth: true
                text: tile.value
                font: Theme.font({ size: 18, weight: 900, spacing: 0 })
                lineHeight: 18
                maximumLineCount: 1
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 8
                horizontalAlignment: Text.AlignLeft
                color: Theme.strongText
            }
            ChangeBadge {
                objectName: "changeBadge"
                change: tile.change
            }
        }
    }
}
