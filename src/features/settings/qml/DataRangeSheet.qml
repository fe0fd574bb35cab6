import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnvale.Theme
import Tarnvale.Company
import Tarnvale.Settings

// "Data Range": one choice per period; choosing runs `choose(index)`.
BottomSheet {
    id: sheet
    objectName: "dataRangeSheet"

    signal chosen(int index)
    maxFraction: 0.82
    bodyHeight: column.implicitHeight

    ColumnLayout {
        id: column
        width: parent.width
        height: parent.height
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            AppText { Layout.fillWidth: true; text: "Data Range"; textStyle: Theme.titleLarge; weight: 900; color: Theme.strongText }
            ToolButton {
                objectName: "closeDataRange"
                ToolTip.visible: hovered || visualFocus
                ToolTip.text: "Close"
                Accessible.name: "Close"
                contentItem: Icon { name: "close"; size: 24; color: Theme.strongText }
                onClicked: sheet.close()
            }
        }
        Item { implicitHeight: 10 }
        Flickable {
            Layout.fillWidth: true
            Layout.fillHeight: true
            implicitHeight: rows.implicitHeight
            contentHeight: rows.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            KeepInView {}
            ColumnLayout {
                id: rows
                width: parent.width
                spacing: 10
                Repeater {
                    model: Preferences.periods
                    ChoiceRow {
                        required property int index
                        required property var modelData
                        objectName: "periodRow" + index
                        Layout.fillWidth: true
                        title: modelData.label
                        subtitle: modelData.subtitle
                        iconName: "date_range_outlined"
                        selected: modelData.selected
                        onChosen: sheet.chosen(index)
                    }
                }
            }
        }
    }
}
