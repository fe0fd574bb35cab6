import QtQuick
import QtQuick.Layouts
import Tarnvale.Theme
import Tarnvale.Sessions

// "Shift Monitoring", today's date and the four counters; under them, when
// shifts that opened before the window were left out, a line saying so.
Column {
    id: header

    readonly property var view: Sessions
    // Four counters in a row from 720 px, else two; shorter tiles from 600 px.
    readonly property int columns: width >= 720 ? 4 : 2
    readonly property real tileWidth: (width - (columns - 1) * 12) / columns
    readonly property real tileHeight: width >= 600 ? 92 : 104

    spacing: 0

    AppText {
        text: "Shift Monitoring"
        textStyle: Theme.headlineSmall
        weight: 900
        color: Theme.strongText
    }
    Item { width: 1; height: 4 }
    AppText {
        objectName: "todayText"
        text: header.view.todayText
        textStyle: ({ size: 13, line: 18, weight: 400, spacing: 0 })
        color: Theme.mutedText
    }
    Item { width: 1; height: 14 }
    Flow {
        width: header.width
        spacing: 12
        CounterTile {
            objectName: "openCounter"
            tip: header.view.tips.open
            iconName: "play_circle_outline"; label: "Open"; value: header.view.openCount; tone: Theme.positive
        }
        CounterTile {
            objectName: "sessionsCounter"
            tip: header.view.tips.sessions
            iconName: "history"; label: "Sessions"; value: header.view.shiftCount; tone: Theme.accent
        }
        CounterTile {
            objectName: "ordersCounter"
            tip: header.view.tips.orders
            iconName: "receipt_long_outlined"; label: "Orders"; value: header.view.ordersTotal; tone: Theme.tertiaryAccent
        }
        CounterTile {
            objectName: "salesCounter"
            tip: header.view.tips.sales
            iconName: "payments_outlined"; label: "Sales"; value: header.view.salesTotal; tone: Theme.secondaryAccent
        }
    }
    Item { width: 1; height: 10; visible: leftOut.visible }
    AppText {
        id: leftOut
        objectName: "leftOutText"
        width: header.width
        visible: text.length > 0
        text: header.view.leftOutText
        textStyle: ({ size: 13, line: 18, weight: 400, spacing: 0 })
        color: Theme.mutedText
        wrapMode: Text.Wrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    component CounterTile: SectionCard {
        id: tile
        property string iconName
        property string label
        property string value
        property color tone
        Accessible.name: label + ", " + value
        Accessible.description: tip
        width: header.tileWidth
        height: header.tileHeight
        leftPadding: 14
        rightPadding: 14
        topPadding: 12
        bottomPadding: 12
        RowLayout {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12
            Rectangle {
                Layout.preferredWidth: 38
                Layout.preferredHeight: 38
                radius: 8
                color: Qt.rgba(tile.tone.r, tile.tone.g, tile.tone.b, 0.10)
                Icon { anchors.centerIn: parent; name: tile.iconName; size: 19; color: tile.tone }
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                spacing: 5
                AppText {
                    Layout.fillWidth: true
                    text: tile.label
                    textStyle: ({ size: 12, line: 13, weight: 400, spacing: 0 })
                    color: Theme.mutedText
                    elide: Text.ElideRight
                }
                AppText {
                    objectName: "counterValue"
                    Layout.fillWidth: true
                    text: tile.value
                    textStyle: ({ size: 18, line: 18, weight: 900, spacing: 0 })
                    color: Theme.strongText
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 8
                    horizontalAlignment: Text.AlignLeft
                }
            }
        }
    }
}
