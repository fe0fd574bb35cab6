import QtQuick
import Tarnvale.Theme

// The first screen: white, the application's name in the middle.
Rectangle {
    objectName: "splashScreen"
    color: Theme.surface

    AppText {
        anchors.centerIn: parent
        text: "Tarnvale Owner"
        textStyle: Theme.headlineMedium
        weight: 700
        color: Theme.primary
    }
}
