import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tarnvale.Theme

// A screen's top bar: white, flat, the title at the start in 20 px bold,
// icons in the strong text colour. Actions go to the end.
ToolBar {
    id: bar

    property string title
    property alias leading: leadingSlot.data
    // Whether the leading item (a back button) is shown.
    property bool showLeading: leadingSlot.children.length > 0
    // The loads whose freshness the bar tells, under its title.
    property var loads: []
    // Whether the scope chip shows here when the shell hands one out.
    property bool showsScope: loads.length > 0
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
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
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
                Layout.fillWidth: true
            }
        }
        Button {
            id: chip
            objectName: "scopeChip"
            visible: bar.showsScope && App.scopeText.length > 0
            flat: true
            topInset: 0
            bottomInset: 0
            leftPadding: 12
            rightPadding: 8
            implicitHeight: 34
            Layout.maximumWidth: Math.max(80, bar.width * 0.42)
            text: App.scopeText
            Accessible.name: "Company and branch: " + App.scopeText
            Accessible.description: "Opens Company & Branch"
            ToolTip.visible: hovered || visualFocus
            ToolTip.text: "Company & Branch"
            onClicked: App.scopeAsked()
            contentItem: RowLayout {
                spacing: 2
                AppText {
                    Layout.fillWidth: true
                    text: chip.text
                    textStyle: Theme.labelMedium
                    color: Theme.accent
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Icon { name: "chevron_right_rounded"; size: 16; color: Theme.accent; rotation: 90 }
            }
            background: Rectangle {
                radius: height / 2
                color: chip.down ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.14)
                                 : Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.07)
                border.width: 1
                border.color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.25)
                FocusRing { control: chip; radius: height / 2 + gap }
            }
        }
        RowLayout {
            id: actionRow
            spacing: 0
        }
    }
}
