import QtQuick
import QtQuick.Layouts
import Tarnvale.Theme

// One sale in the grid: icon, invoice, chips, date, lines and total. A tap
// opens its details.
SectionCard {
    id: card
    function fade(c: color, a: real): color { return Qt.rgba(c.r, c.g, c.b, a) }
    property string invoice
    property string serialLabel
    property string paymentLabel
    // "paid", "pending", "unpaid", "failed" or "other".
    property string paymentTone: "other"
    property string orderTypeLabel
    property bool refund: false
    property string dateTime
    property string detailLine
    property string totalText
    property string countText

    readonly property bool roomy: width >= 360
    readonly property color tint: refund ? Theme.negative : Theme.accent
    readonly property color paymentColor: paymentTone === "paid" ? Theme.paymentPaid
                                        : paymentTone === "pending" ? Theme.paymentPending
                                        : paymentTone === "unpaid" ? Theme.paymentUnpaid
                                        : paymentTone === "failed" ? Theme.paymentFailed
                                        : Theme.paymentOther

    insets: 14
    Accessible.name: invoice + ", " + totalText + (paymentLabel.length > 0 ? ", " + paymentLabel : "")
                     + (orderTypeLabel.length > 0 ? ", " + orderTypeLabel : "") + (dateTime.length > 0 ? ", " + dateTime : "")
    Accessible.description: "Opens the sale's details"

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            spacing: card.roomy ? 14 : 12

            Rectangle {
                objectName: "saleIconBox"
                Layout.alignment: Qt.AlignTop
                width: 44
                height: 44
                radius: 10
                color: card.fade(card.tint, 0.09)
                Icon {
                    anchors.centerIn: parent
                    name: card.refund ? "keyboard_return_rounded" : "receipt_long_rounded"
                    size: 21
                    color: card.tint
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 7
                AppText {
                    objectName: "saleInvoice"
                    Layout.fillWidth: true
                    text: card.invoice
                    textStyle: ({ size: 14, line: 18, weight: 900 })
                    color: Theme.strongText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Flow {
                    Layout.fillWidth: true
                    spacing: 6
                    SaleChip { objectName: "serialChip"; text: card.serialLabel; tint: Theme.accent }
                    SaleChip { objectName: "paymentChip"; text: card.paymentLabel; tint: card.paymentColor }
                    SaleChip {
                        objectName: "orderTypeChip"
                        text: card.orderTypeLabel
                        tint: card.refund ? Theme.negative : Theme.positive
                    }
                }
            }
        }

        AppText {
            objectName: "saleDateTime"
            Layout.fillWidth: true
            Layout.topMargin: 8
            text: card.dateTime
            textStyle: ({ size: 12, line: 16, weight: 400 })
            color: Theme.mutedText
            elide: Text.ElideRight
            maximumLineCount: 1
        }

        AppText {
            objectName: "saleDetailLine"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.topMargin: 5
            text: card.detailLine
            textStyle: ({ size: 12, line: 16, weight: card.refund ? 700 : 500 })
            color: card.refund ? Theme.negative : Theme.mutedText
            verticalAlignment: Text.AlignTop
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            maximumLineCount: 2
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 0
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 3
                AppText {
                    objectName: "saleTotal"
                    Layout.fillWidth: true
                    horizontalAlignment: card.roomy ? Text.AlignRight : Text.AlignLeft
                    text: card.totalText
                    textStyle: ({ size: 16, line: 20, weight: 900 })
                    color: card.refund ? Theme.negative : Theme.strongText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                AppText {
                    objectName: "saleCount"
                    Layout.fillWidth: true
                    horizontalAlignment: card.roomy ? Text.AlignRight : Text.AlignLeft
                    text: card.countText
                    textStyle: ({ size: 12, line: 16, weight: 700 })
                    color: Theme.mutedText
                }
            }
            Icon {
                name: "chevron_right_rounded"
                size: 22
                color: card.fade(Theme.mutedText, 0.62)
                mirror: Qt.locale().textDirection === Qt.RightToLeft
            }
        }
    }
}
