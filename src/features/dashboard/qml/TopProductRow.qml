import QtQuick
import QtQuick.Layouts
import Tarnvale.Theme

// One best seller: name, how many sold, revenue and profit; a divider above
// every row but the first.
Item {
    id: row

    required property int index
    required property var modelData

    implicitHeight: 60
    Accessible.role: Accessible.StaticText
    Accessible.name: modelData.name + ", " + modelData.soldText + ", revenue " + modelData.revenueText + ", " + modelData.profitText

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 16
        Rectangle {
            implicitWidth: 36
            implicitHeight: 36
            radius: 18
            color: Qt.rgba(0x1E / 255, 0x3A / 255, 0x8A / 255, 0.08)
            Icon { anchors.centerIn: parent; name: "inventory_2_outlined"; size: 18; color: Theme.accent }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            AppText {
                objectName: "productName"
                Layout.fillWidth: true
                text: row.modelData.name
                textStyle: Theme.bodyLarge
                color: Theme.strongText
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            AppText {
                objectName: "productSold"
                text: row.modelData.soldText
                color: Theme.mutedText
            }
        }
        ColumnLayout {
            spacing: 0
            AppText {
                objectName: "productRevenue"
                Layout.alignment: Qt.AlignRight
                text: row.modelData.revenueText
                weight: 800
                color: Theme.strongText
            }
            AppText {
                objectName: "productProfit"
                Layout.alignment: Qt.AlignRight
                text: row.modelData.profitText
                font: Theme.font({ size: 11, weight: 400, spacing: 0 })
                lineHeight: 16
                color: Theme.mutedText
            }
        }
    }
    Rectangle {
        objectName: "productDivider"
        anchors.top: parent.top
        width: parent.width
        height: 1
        color: Theme.outlineVariant
        visible: row.index > 0
    }
}
