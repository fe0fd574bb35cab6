import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnvale.Theme
import Tarnvale.Sessions

// The cash-drawer summary of one shift, in a sheet that opens at 72 % of
// the window, is dragged between 45 % and 92 %, and closes when dragged
// below 45 %. Its summary lives as long as the sheet.
DraggableSheet {
    id: sheet

    required property int row
    readonly property SessionSummaryView summary: Sessions.summaryFor(row, sheet)

    // Made for one opening: a sheet opened again is a new one.
    onClosed: destroy()

    ColumnLayout {
        id: content
        width: parent.width
        spacing: 0

        RowLayout {
            objectName: "titleRow"
            Layout.fillWidth: true
            AppText {
                Layout.fillWidth: true
                text: "Session Summary"
                textStyle: Theme.titleLarge
                weight: 900
                color: Theme.strongText
            }
            ToolButton {
                objectName: "closeButton"
                icon.source: "image://icons/close/1E293B"
                ToolTip.visible: hovered || visualFocus
                ToolTip.text: "Close"
                Accessible.name: "Close"
                onClicked: sheet.close()
            }
        }
        AppText {
            objectName: "branchLine"
            Layout.topMargin: 4
            Layout.fillWidth: true
            text: sheet.summary ? sheet.summary.branchLine : ""
            color: Theme.mutedText
            elide: Text.ElideRight
        }

        Item {
            objectName: "summaryLoading"
            visible: sheet.summary !== null && sheet.summary.load.status === LoadState.Loading
            Layout.topMargin: 16
            Layout.fillWidth: true
            implicitHeight: 180
            BusyIndicator { anchors.centerIn: parent; running: parent.visible }
        }

        ColumnLayout {
            objectName: "summaryError"
            visible: sheet.summary !== null && sheet.summary.load.status === LoadState.Failed
            Layout.topMargin: 16
            Layout.fillWidth: true
            spacing: 12
            AppText {
                objectName: "summaryErrorText"
                Layout.fillWidth: true
                text: sheet.summary ? sheet.summary.load.errorText : ""
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            RaisedButton {
                objectName: "summaryRetry"
                Layout.alignment: Qt.AlignHCenter
                Layout.fillWidth: false
                Layout.preferredWidth: 160
                text: "Retry"
                loading: sheet.summary !== null && sheet.summary.load.busy
                onClicked: sheet.summary.load.reload()
            }
        }

        ColumnLayout {
            objectName: "summarySections"
            visible: sheet.summary !== null && sheet.summary.load.status === LoadState.Ready
            Layout.topMargin: 16
            Layout.fillWidth: true
            spacing: 0

            Repeater {
                model: sheet.summary ? sheet.summary.sections : []
                delegate: ColumnLayout {
                    id: section
                    required property var modelData
                    required property int index
                    objectName: "summarySection" + index
                    Layout.fillWidth: true
                    spacing: 0

                    Rectangle {
                        visible: section.index > 0
                        Layout.fillWidth: true
                        Layout.topMargin: 12
                        Layout.bottomMargin: 11
                        implicitHeight: 1
                        color: Theme.outlineVariant
                    }
                    AppText {
                        objectName: "sectionTitle"
                        Layout.bottomMargin: 8
                        text: section.modelData.title
                        textStyle: Theme.titleSmall
                        weight: 900
                        color: Theme.accent
                    }
                    Repeater {
                        model: section.modelData.rows
                        delegate: SummaryRow {
                            required property var modelData
                            objectName: "summaryRow"
                            label: modelData.label
                            value: modelData.value
                            emphasised: modelData.emphasised
                            negative: modelData.negative
                        }
                    }
                    AppText {
                        objectName: "sectionEmpty"
                        visible: section.modelData.rows.length === 0
                        Layout.topMargin: 7
                        Layout.bottomMargin: 7
                        text: section.modelData.emptyText
                        color: Theme.mutedText
                    }
                }
            }
        }
    }
}
