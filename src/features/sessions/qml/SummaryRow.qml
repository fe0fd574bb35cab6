import QtQuick
import QtQuick.Layouts
import Tarnvale.Theme

// A label and its value: red when negative, accent when emphasised.
RowLayout {
    id: row

    property string label
    property string value
    property bool emphasised
    property bool negative

    readonly property color tone: negative ? Theme.negative : emphasised ? Theme.accent : Theme.strongText

    Layout.fillWidth: true
    Layout.topMargin: 7
    Layout.bottomMargin: 7
    spacing: 12

    AppText {
        objectName: "summaryLabel"
        Layout.fillWidth: true
        text: row.label
        weight: row.emphasised ? 900 : 400
        color: row.emphasised ? row.tone : Theme.mutedText
        elide: Text.ElideRight
    }
    AppText {
        objectName: "summaryValue"
        text: row.value
        weight: row.emphasised ? 900 : 700
        color: row.tone
    }
}
