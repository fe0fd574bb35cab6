import QtQuick
import QtQuick.Controls

// Text in one of the theme's styles. Always plain: much of what is shown
// comes from the service, whose texts are never read as markup.
Label {
    property var textStyle: Theme.bodyMedium
    property int weight: textStyle.weight

    font: Theme.font(textStyle, weight)
    lineHeight: textStyle.line
    lineHeightMode: Text.FixedHeight
    verticalAlignment: Text.AlignVCenter
    color: Theme.colorOnSurface
    textFormat: Text.PlainText
}
