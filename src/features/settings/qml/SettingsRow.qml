import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnvale.Theme

// A row of a settings section: icon box, title and subtitle, and a chevron
// (with an action), a "Soon" badge (without one) or a trailing item.
ItemDelegate {
    id: row

    property string iconName: ""
    property string title
    property string subtitle
    property var rowAction: null
    property alias trailing: trailingSlot.data
    // A subtitle that says what is wrong: in the error colour, wrapped whole.
    property bool subtitleIsProblem: false

    implicitHeight: Math.max(64, content.implicitHeight + 24)
    leftPadding: 16
    rightPadding: 16
    // A row without an action ("Soon") only reads: not a stop of Tab.
    enabled: rowAction !== null || trailingSlot.children.length > 0
    hoverEnabled: rowAction !== null
    onClicked: if (row.rowAction !== null) row.rowAction.call(row)
    focusPolicy: rowAction !== null ? Qt.StrongFocus : Qt.NoFocus
    Accessible.name: rowAction !== null || trailingSlot.children.length > 0 ? title : title + ", soon"
    Accessible.description: subtitle

    background: Rectangle {
        color: row.down && row.rowAction !== null ? Qt.rgba(0x1E / 255, 0x3A / 255, 0x8A / 255, 0.06)
             : row.hovered ? Qt.rgba(0x1E / 255, 0x3A / 255, 0x8A / 255, 0.03) : "transparent"
        FocusRing { control: row; gap: -2; radius: 10 }
    }

    contentItem: RowLayout {
        id: content
        spacing: 14
        Rectangle {
            width: 36
            height: 36
            radius: 8
            color: Qt.rgba(0x1E / 255, 0x3A / 255, 0x8A / 255, 0.08)
            Icon { anchors.centerIn: parent; name: row.iconName; size: 20; color: Theme.accent }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            AppText { Layout.fillWidth: true; text: row.title; weight: 700; color: Theme.strongText; elide: Text.ElideRight }
            AppText {
                objectName: "rowSubtitle"
                Layout.fillWidth: true
                text: row.subtitle
                textStyle: Theme.bodySmall
                color: row.subtitleIsProblem ? Theme.negative : Theme.mutedText
                elide: row.subtitleIsProblem ? Text.ElideNone : Text.ElideRight
                wrapMode: row.subtitleIsProblem ? Text.Wrap : Text.NoWrap
            }
        }
        Item {
            id: trailingSlot
            visible: children.length > 0
            implicitWidth: childrenRect.width
            implicitHeight: childrenRect.height
        }
        Icon {
            visible: row.rowAction !== null && trailingSlot.children.length === 0
            name: "chevron_right"
            color: Theme.mutedText
            mirror: Qt.locale().textDirection === Qt.RightToLeft
        }
        Rectangle {
            objectName: "soonBadge"
            visible: row.rowAction === null && trailingSlot.children.length === 0
            implicitWidth: soon.implicitWidth + 16
            implicitHeight: soon.implicitHeight + 10
            radius: height / 2
            color: Qt.rgba(1, 0x98 / 255, 0, 0.10)
            AppText {
                id: soon
                anchors.centerIn: parent
                text: "Soon"
                font: Theme.font({ size: 11, weight: 800, spacing: 0 })
                lineHeight: 14
                color: Theme.warning
            }
        }
    }
}
