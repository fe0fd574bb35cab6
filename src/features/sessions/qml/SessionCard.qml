import QtQuick
import QtQuick.Layouts
import Tarnvale.Theme

// One shift: branch, cashier, status, its figures and when it started.
SectionCard {
    id: card
    objectName: "sessionCard"

    property string title
    property string cashier
    property bool open
    property string salesText
    property string ordersText
    property string durationText
    property string startText

    readonly property color tone: open ? Theme.positive : Theme.accent

    insets: 12
    Accessible.name: title + (cashier.length > 0 ? ", " + cashier : "") + (open ? ", open" : ", closed")
                     + ", sales " + salesText + ", orders " + ordersText
                     + (durationText.length > 0 ? ", " + durationText : "") + (startText.length > 0 ? ", " + startText : "")
    Accessible.description: "Opens the shift's summary"

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Rectangle {
                Layout.preferredWidth: 40
                Layout.preferredHeight: 40
                radius: 20
                color: Qt.rgba(card.tone.r, card.tone.g, card.tone.b, 0.10)
                Icon {
                    anchors.centerIn: parent
                    name: card.open ? "play_arrow_rounded" : "check_rounded"
                    size: 22
                    color: card.tone
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 3
                AppText {
                    objectName: "sessionTitle"
                    Layout.fillWidth: true
                    text: card.title
                    weight: 900
                    color: Theme.strongText
                    elide: Text.ElideRight
                }
                AppText {
                    objectName: "sessionCashier"
                    Layout.fillWidth: true
                    text: card.cashier
                    textStyle: Theme.bodySmall
                    color: Theme.mutedText
                    elide: Text.ElideRight
                }
            }
            Rectangle {
                objectName: "statusBadge"
                implicitWidth: badge.implicitWidth + 18
                implicitHeight: badge.implicitHeight + 10
                radius: 999
                color: Qt.rgba(card.tone.r, card.tone.g, card.tone.b, 0.10)
                AppText {
                    id: badge
                    objectName: "statusText"
                    anchors.centerIn: parent
                    text: card.open ? "Open" : "Closed"
                    textStyle: ({ size: 11, line: 14, weight: 900, spacing: 0 })
                    color: card.tone
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Metric { objectName: "salesMetric"; label: "Sales"; value: card.salesText }
            Metric { objectName: "ordersMetric"; label: "Orders"; value: card.ordersText }
            Metric { objectName: "durationMetric"; label: "Duration"; value: card.durationText }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            Icon { name: "schedule_outlined"; size: 14; color: Theme.mutedText }
            AppText {
                objectName: "startText"
                Layout.fillWidth: true
                text: card.startText
                textStyle: ({ size: 11, line: 12, weight: 400, spacing: 0 })
                color: Theme.mutedText
                elide: Text.ElideRight
            }
            Icon {
                name: "chevron_right"
                size: 18
                color: Theme.mutedText
                mirror: Qt.locale().textDirection === Qt.RightToLeft
            }
        }
    }

    component Metric: ColumnLayout {
        id: metric
        property string label
        property string value
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        spacing: 2
        AppText {
            text: metric.label
            textStyle: ({ size: 11, line: 12, weight: 400, spacing: 0 })
            color: Theme.mutedText
        }
        AppText {
            objectName: "metricValue"
            Layout.fillWidth: true
            text: metric.value
            textStyle: ({ size: 13, line: 14, weight: 900, spacing: 0 })
            color: Theme.strongText
            elide: Text.ElideRight
        }
    }
}
