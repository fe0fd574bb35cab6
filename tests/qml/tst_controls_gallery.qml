import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtTest
import Tarnvale.Theme

// The styled controls side by side, at a wide and a narrow width. Saves a
// picture of each when scripts/screenshots sets a folder.
Item {
    id: root
    width: 1000
    height: 760

    Component {
        id: pageComponent
        Rectangle {
            width: root.width
            height: root.height
            color: Theme.background

            ColumnLayout {
                anchors.fill: parent
                spacing: 0

                AppTopBar {
                    title: "Controls"
                    Layout.fillWidth: true
                    ToolButton {
                        contentItem: Icon { name: "refresh"; size: 24 }
                    }
                }

                ColumnLayout {
                    Layout.margins: 24
                    Layout.fillWidth: true
                    spacing: 24

                    AppCard {
                        Layout.fillWidth: true
                        ColumnLayout {
                            anchors.left: parent.left
                            anchors.right: parent.right
                            spacing: 20
                            AppText { text: "Welcome Back"; textStyle: Theme.headlineSmall; weight: 700; color: Theme.strongText }
                            AppText { text: "Sign in to your owner account"; textStyle: Theme.bodyMedium; color: Theme.mutedText }
                            AppTextField { label: "Email"; leadingIcon: "email_outlined"; Layout.fillWidth: true }
                            AppTextField { label: "Password"; leadingIcon: "lock_outline"; text: "secret"; echoMode: TextInput.Password; Layout.fillWidth: true }
                            AppTextField { label: "Name"; errorText: "Please enter your name"; Layout.fillWidth: true }
                            Item { height: 4 }
                            RaisedButton { text: "Sign In" }
                            RaisedButton { text: "Sign In"; loading: true }
                        }
                    }

                    Flow {
                        Layout.fillWidth: true
                        spacing: 12
                        Repeater {
                            model: ["arrow_back", "check_circle_outline", "chevron_right", "close", "history", "logout", "person_outline", "refresh", "business_outlined", "account_balance_wallet_outlined", "dashboard_customize_outlined", "play_arrow_rounded", "settings_rounded"]
                            Icon { name: modelData; size: 28; color: index % 2 ? Theme.accent : Theme.positive }
                        }
                    }
                }
            }
        }
    }

    TestCase {
        name: "ControlsGallery"
        when: windowShown

        // Any warning while the controls are built or shown fails the gallery.
        function init() { failOnWarning(/.*/) }

        function shoot(name, width) {
            root.width = width
            // Built inside the test, so that a warning while it is built fails too.
            const page = createTemporaryObject(pageComponent, root)
            verify(page !== null)
            waitForRendering(page)
            const image = grabImage(page)
            compare(image.width, width)
            if (screenshotDir.length > 0)
                image.save(screenshotDir + "/" + name + ".png")
        }

        function test_gallery() {
            shoot("controls-wide", 1000)
            shoot("controls-narrow", 390)
        }
    }
}
