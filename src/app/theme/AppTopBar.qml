import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// A screen's top bar: white, flat, the title at the start in 20 px bold,
// icons in the strong text colour. Actions go to the end.
ToolBar {
    id: bar

    property string title
    property alias leading: leadingSlot.data
    // Whether the leading item (a back button) is shown.
    property bool showLeading: leadingSlot.children.length > 0
    // The loads whose freshness the bar tells, before its actions.
    property var loads: []
    default property alias actions: actionRow.data

    Material.elevation: 0
    Material.foreground: Theme.strongText
    implicitHeight: 64
    background: Rectangle { color: Theme.surface }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: bar.showLeading ? 4 : 16
        anchors.rightMargin: 8
        spacing: 4

        Item {
            id: leadingSlot
            visible: bar.showLeading
            implicitWidth: childrenRect.width
            implicitHeight: childrenRect.height
        }
        AppText {
            objectName: "topBarTitle"
            text: bar.title
            textStyle: Theme.topBarTitle
            color: Theme.strongText
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
        FreshnessLabel {
            loads: bar.loads
            Layout.maximumWidth: Math.max(0, bar.width / 2 - 24)
            Layout.rightMargin: 4
        }
        RowLayout {
            id: actionRow
            spacing: 0
        }
    }
}
