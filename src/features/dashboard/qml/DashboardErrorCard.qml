import QtQuick
import QtQuick.Layouts
import Tarnvale.Theme

// A failed load in place of what it would have shown: the failure's text
// and "Retry".
SectionCard {
    id: card

    property string text
    property bool busy: false
    // What "Retry" loads again, for assistive tools ("Retry top products").
    property string retryName: "Retry"
    signal retry()

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 8
        AppText {
            objectName: "errorText"
            Layout.fillWidth: true
            text: card.text
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            lineHeightMode: Text.ProportionalHeight
            lineHeight: 1.2
            color: Theme.strongText
        }
        RaisedButton {
            objectName: "retryButton"
            Layout.alignment: Qt.AlignHCenter
            Layout.fillWidth: false
            Layout.preferredWidth: 160
            loading: card.busy
            text: "Retry"
            Accessible.name: card.retryName
            onClicked: card.retry()
        }
    }
}
