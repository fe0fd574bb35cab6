import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnvale.Theme

// One row of the sales breakdown: its label and count, total and share,
// and a bar as long as its share. A row with a Sales filter is a link
// (mouse, Enter or Space); the others only show their figures. Hovered or
// focused, a row says what it counts and where it leads.
Item {
    id: row

    required property int index
    required property var modelData
    readonly property bool linked: modelData.filter !== ""
    signal chosen(string filter)

    function choose() {
        if (row.linked)
            row.chosen(row.modelData.filter)
    }

    implicitHeight: 62
    activeFocusOnTab: row.linked
    Accessible.role: row.linked ? Accessible.Button : Accessible.StaticText
    Accessible.name: modelData.label + ", " + modelData.totalText + ", " + modelData.shareText
    Accessible.description: modelData.description
    Accessible.focusable: row.linked
    Accessible.onPressAction: row.choose()
    Keys.onReturnPressed: row.choose()
    Keys.onEnterPressed: row.choose()
    Keys.onSpacePressed: row.choose()

    readonly property color tone: modelData.refunds ? Theme.alert : Theme.accent

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: Theme.accent
        opacity: tap.pressed ? 0.10 : hover.hovered ? 0.04 : 0
        visible: row.linked
    }
    Rectangle {
        objectName: "focusRing"
        anchors.fill: parent
        radius: 8
        color: "transparent"
        border.width: 2
        border.color: Theme.accent
        visible: row.activeFocus
    }
    TapHandler {
        id: tap
        enabled: row.linked
        onTapped: row.choose()
    }
    HoverHandler {
        id: hover
        cursorShape: row.linked ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
    ToolTip.visible: row.visible && (hover.hovered || row.activeFocus)
    ToolTip.delay: 400
    ToolTip.text: modelData.label + ": " + modelData.description

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        spacing: 6

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                AppText {
                    objectName: "breakdownLabel"
                    Layout.fillWidth: true
                    text: row.modelData.label
                    textStyle: Theme.bodyLarge
                    color: row.modelData.refunds ? Theme.alert : Theme.strongText
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }
                AppText {
                    objectName: "breakdownCount"
                    text: row.modelData.countText
                    font: Theme.font({ size: 12, weight: 400, spacing: 0 })
                    lineHeight: 16
                    color: Theme.mutedText
                }
            }
            ColumnLayout {
                spacing: 0
                AppText {
                    objectName: "breakdownTotal"
                    Layout.alignment: Qt.AlignRight
                    text: row.modelData.totalText
                    weight: 800
                    color: Theme.strongText
                }
                AppText {
                    objectName: "breakdownShare"
                    Layout.alignment: Qt.AlignRight
                    text: row.modelData.shareText
                    font: Theme.font({ size: 12, weight: 700, spacing: 0 })
                    lineHeight: 16
                    color: Theme.mutedText
                }
            }
            Icon {
                objectName: "breakdownLink"
                name: "chevron_right"
                size: 20
                color: Theme.mutedText
                opacity: row.linked ? 1 : 0
                mirror: Qt.locale().textDirection === Qt.RightToLeft
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 4
            radius: 2
            color: Qt.rgba(row.tone.r, row.tone.g, row.tone.b, 0.10)
            Rectangle {
                objectName: "breakdownBar"
                height: parent.height
                radius: 2
                width: parent.width * Math.min(1, Math.abs(row.modelData.share))
                x: Qt.locale().textDirection === Qt.RightToLeft ? parent.width - width : 0
                color: row.tone
            }
        }
    }
}
