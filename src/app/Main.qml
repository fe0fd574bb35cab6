import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tarnvale.Theme
import Tarnvale.Auth
import Tarnvale.Shell

// The application window: the router's top-level stack and the notices.
// main() applies the window options and shows it.
ApplicationWindow {
    id: window
    objectName: "mainWindow"

    title: "Tarnvale Owner"
    visible: false
    minimumWidth: 390
    minimumHeight: 700
    color: Theme.background
    font: Theme.font(Theme.bodyMedium)

    Material.theme: Material.Light
    Material.primary: Theme.primary
    Material.accent: Theme.primary
    Material.background: Theme.surface
    Material.foreground: Theme.colorOnSurface

    Screens {
        id: screens
        anchors.fill: parent
    }

    NoticeHost {
        id: notices
        objectName: "noticeHost"
    }
}
