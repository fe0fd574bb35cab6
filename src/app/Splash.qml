import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnvale.Theme
import Tarnvale.Auth

// The first screen: the logo and the name fade in and grow (1500 ms,
// ease-in); after 2 seconds the stored session decides where to go. When
// the session cannot be read, the reason and a retry are shown instead.
Rectangle {
    id: splash
    objectName: "splashScreen"
    color: Theme.surface

    property real progress // animated from 0 to 1
    property string failure: ""

    function check() {
        failure = ""
        Account.checkSession().then(result => {
            if (!splash.visible)
                return
            if (!result.ok) {
                splash.failure = result.text
                return
            }
            App.router.navigate(Account.status === Account.Authenticated ? "/dashboard" : "/login")
        })
    }

    NumberAnimation on progress {
        from: 0
        to: 1
        duration: 1500
        easing.type: Easing.Bezier
        easing.bezierCurve: [0.42, 0.0, 1.0, 1.0, 1.0, 1.0]
    }

    // Starts the icons' reader thread while nothing else happens.
    Icon { name: "refresh"; visible: false }

    Timer {
        interval: App.splashDelayMs
        running: true
        onTriggered: splash.check()
    }

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 22
        opacity: splash.progress
        scale: splash.progress

        Image {
            Layout.alignment: Qt.AlignHCenter
            source: "qrc:/logo.png"
            sourceSize.width: 264; sourceSize.height: 264
            Layout.preferredWidth: 132
            Layout.preferredHeight: 132
            smooth: true
        }
        AppText {
            Layout.alignment: Qt.AlignHCenter
            text: "Tarnvale Owner"
            font: Theme.font({ size: 28, weight: 700, spacing: 0 })
            lineHeight: 36
            color: Theme.primary
        }
    }

    ColumnLayout {
        objectName: "splashFailure"
        visible: splash.failure.length > 0
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 64
        width: Math.min(parent.width - 48, 420)
        spacing: 16

        AppText {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: "Your saved sign-in could not be read.\n" + splash.failure
            wrapMode: Text.Wrap
            color: Theme.negative
        }
        RaisedButton {
            objectName: "retryButton"
            text: "Retry"
            onClicked: splash.check()
        }
    }
}
