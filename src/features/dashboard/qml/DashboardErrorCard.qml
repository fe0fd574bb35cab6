import QtQuick
import QtQuick.Layouts
import Tarnvale.Theme

// An area's failed load in place of what it would have shown: the
// failure's text and "Retry", shown while its load state has failed.
SectionCard {
    id: card

    required property LoadState load
    // What "Retry" loads again, for assistive tools ("Retry top products").
    property string retryName: "Retry"
    visible: card.load.status === LoadState.Failed

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 8
        AppText {
            objectName: "errorText"
            Layout.fillWidth: true
            text: card.load.errorText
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
            loading: card.load.busy
            text: "Retry"
            Accessible.name: card.retryName
            onClicked: card.load.reload()
        }
    }
}
