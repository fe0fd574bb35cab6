import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tarnvale.Theme
import Tarnvale.Dashboard

// The sales chart with its title, range and total, average and peak.
SectionCard {
    id: card

    required property var view
    // Nothing to draw until the sales list arrives: a first load, a new
    // scope or range, a retry after a failure. A refresh or a tick keeps
    // the chart drawn until the new buckets replace it.
    readonly property bool loading: card.view.chartLoad.busy && card.view.chartLoad.status !== LoadState.Ready
    readonly property bool failed: card.view.chartLoad.status === LoadState.Failed && !card.view.chartLoad.busy

    // A pill centred across its line of the wrapping row.
    component StatPill: Item {
        id: slot
        property string label
        property string value
        property color tone
        // The height of the header's line; a pill on a later line takes its own.
        property real slotHeight: 40
        implicitWidth: pill.implicitWidth
        implicitHeight: y < slotHeight ? slotHeight : pill.implicitHeight
        Accessible.role: Accessible.StaticText
        Accessible.name: label + ", " + value
        width: implicitWidth
        height: implicitHeight
        Rectangle {
            id: pill
            objectName: "pill"
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: pillRow.implicitWidth + 24
            implicitHeight: pillRow.implicitHeight + 18
            width: implicitWidth
            height: implicitHeight
            radius: 8
            color: Qt.rgba(slot.tone.r, slot.tone.g, slot.tone.b, 0.08)
            border.width: 1
            border.color: Qt.rgba(slot.tone.r, slot.tone.g, slot.tone.b, 0.18)
            Row {
                id: pillRow
                anchors.centerIn: parent
                spacing: 8
                AppText {
                    text: slot.label
                    font: Theme.font({ size: 12, weight: 900, spacing: 0 })
                    lineHeight: 16
                    color: slot.tone
                }
                AppText {
                    objectName: "pillValue"
                    text: slot.value
                    font: Theme.font({ size: 12, weight: 900, spacing: 0 })
                    lineHeight: 16
                    color: Theme.strongText
                }
            }
        }
    }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 16

        Flow {
            Layout.fillWidth: true
            spacing: 10
            Row {
                id: header
                objectName: "chartHeader"
                spacing: 12
                height: Math.max(40, implicitHeight)
                Rectangle {
                    width: 40
                    height: 40
                    radius: 8
                    anchors.verticalCenter: parent.verticalCenter
                    color: Qt.rgba(0x1E / 255, 0x3A / 255, 0x8A / 255, 0.10)
                    Icon { anchors.centerIn: parent; name: "schedule_rounded"; size: 20; color: Theme.accent }
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 3
                    AppText {
                        objectName: "chartTitle"
                        text: card.view.chartTitle
                        font: Theme.font({ size: 18, weight: 900, spacing: 0 })
                        lineHeight: 22
                        color: Theme.strongText
                    }
                    AppText {
                        objectName: "chartSubtitle"
                        text: card.view.chartSubtitle
                        font: Theme.font({ size: 12, weight: 700, spacing: 0 })
                        lineHeight: 16
                        color: Theme.mutedText
                    }
                }
            }
            StatPill { objectName: "totalPill"; slotHeight: header.height; label: "Total"; value: card.view.chartTotalText; tone: Theme.accent }
            StatPill { objectName: "averagePill"; slotHeight: header.height; label: "Avg"; value: card.view.chartAverageText; tone: Theme.info }
            StatPill { objectName: "peakPill"; slotHeight: header.height; label: "Peak"; value: card.view.chartPeakText; tone: Theme.warning }
            Switch {
                id: periodBefore
                objectName: "periodBeforeSwitch"
                height: header.height
                text: "Period before"
                Accessible.name: "Show the period before on the chart"
                font: Theme.font({ size: 12, weight: 700, spacing: 0 })
                checked: Comparison.chartShown
                // The switch shows what is stored: a failed write leaves it as it was.
                onToggled: {
                    const wanted = checked
                    checked = Qt.binding(() => Comparison.chartShown)
                    Comparison.setChartShown(wanted)
                }
                Material.accent: Theme.accent
            }
        }

        Item {
            Layout.fillWidth: true
            implicitHeight: 230

            BusyIndicator {
                objectName: "chartLoading"
                anchors.centerIn: parent
                visible: card.loading
                running: visible
            }
            AppText {
                objectName: "chartUnavailable"
                anchors.centerIn: parent
                visible: !card.loading && card.failed
                text: card.view.chartTitle + " unavailable"
                color: Theme.mutedText
            }
            SalesChartPainter {
                objectName: "chartPainter"
                anchors.fill: parent
                Accessible.role: Accessible.Chart
                Accessible.name: card.view.chartTitle + ", " + card.view.chartSubtitle
                Accessible.description: "Total " + card.view.chartTotalText + ", average " + card.view.chartAverageText
                                        + ", peak " + card.view.chartPeakText
                visible: !card.loading && !card.failed
                totals: card.view.chartTotals
                axisLabels: card.view.chartAxisLabels
                earlierTotals: Comparison.chartTotals
                fontFamily: Theme.fontFamily
            }
        }
    }
}
