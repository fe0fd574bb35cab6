import QtQuick
import QtQuick.Layouts
import Tarnvale.Theme

// A location that matches no route.
Rectangle {
    id: errorScreen
    objectName: "errorScreen"
    property string location
    color: Theme.background

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 16
        AppText {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: "Page not found"
            textStyle: Theme.headlineSmall
            weight: 700
            color: Theme.strongText
        }
        AppText {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: "Nothing lives at " + errorScreen.location + "."
            color: Theme.mutedText
            wrapMode: Text.Wrap
        }
        RaisedButton {
            text: "Go to Home"
            onClicked: App.router.navigate("/dashboard")
        }
    }
}
