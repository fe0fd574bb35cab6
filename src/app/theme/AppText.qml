import QtQuick
import QtQuick.Controls

// Text in one of the theme's styles.
Label {
    property var textStyle: Theme.bodyMedium
    property int weight: textStyle.weight

    font: Theme.font(textStyle, weight)
    lineHeight: textStyle.line
    lineHeightMode: Text.FixedHeight
    verticalAlignment: Text.AlignVCenter
    color: Theme.colorOnSurface
}
