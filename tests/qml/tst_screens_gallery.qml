import QtQuick
import QtTest
import QtQuick.Controls
import Tarnvale.Theme
import Tarnvale.Auth
import Tarnvale.Company
import Tarnvale.Settings
import Tarnvale.Shell
import Tarnvale.App

// Every screen at the four gallery widths. Saves pictures when
// scripts/screenshots sets a folder; otherwise checks that each renders.
Item {
    id: root
    width: 1440
    height: 900

    Component { id: splash; Splash {} }
    Component { id: signIn; SignInScreen {} }
    Component { id: signUp; SignUpScreen {} }
    Component { id: shell; NavigationShell {} }
    Component { id: selection; CompanySelectionScreen {} }
    Component { id: settingsScreen; SettingsScreen {} }
    Component {
        id: panelHost
        Item {
            ScopePanel { id: sheet; parent: Overlay.overlay; Component.onCompleted: open() }
        }
    }

    Rectangle {
        id: frame
        width: root.width
        height: root.height
        color: Theme.background
    }

    TestCase {
        name: "ScreensGallery"
        when: windowShown

        readonly property var sizes: [[1440, 900], [900, 900], [899, 900], [390, 800]]

        function shoot(component, name, prepare) {
            for (const [w, h] of sizes) {
                root.width = w
                root.height = h
                const screen = createTemporaryObject(component, frame, { width: w, height: h })
                if (prepare)
                    prepare(screen)
                wait(screenshotDir.length === 0 ? 50 : component === splash ? 1700 : 400)
                const image = grabImage(frame)
                compare(image.width, w)
                if (screenshotDir.length > 0)
                    image.save(screenshotDir + "/" + name + "-" + w + ".png")
                screen.destroy()
                wait(50)
            }
        }

        readonly property string companies: '[{"id":"c1","name":"Harbour Foods","code":"HJE92MMR"},{"_id":"c2","name":"Northside Bakery","code":""}]'
        readonly property string branches: '[{"id":"b1","name":"Quay Street","companyId":"c1","desktopId":"DT-1001","status":"online"},{"_id":"b2","name":"Market Hall","companyId":{"_id":"c1"},"desktopId":40213,"online":"TRUE"},{"id":"b3","name":"Airport Kiosk","companyId":"c1","desktopStatus":"Disconnected"}]'

        function test_gallery() {
            backend.reply("GET", "/mobile/companies", 200, companies)
            backend.reply("GET", "/mobile/branches", 200, branches)
            App.router.navigate("/login")
            shoot(splash, "splash")
            shoot(signIn, "sign-in")
            shoot(signIn, "sign-in-errors", s => {
                findChild(s, "emailField").text = "owner.example.com"
                mouseClick(findChild(s, "loginButton"))
            })
            shoot(signUp, "sign-up")
            App.router.navigate("/dashboard")
            shoot(shell, "shell")
            shoot(shell, "shell-collapsed", s => { s.collapsed = true })
            shoot(selection, "company-selection", s => { Scope.clearCompany() })
            shoot(selection, "branch-selection", s => { wait(300); Scope.selectCompanyAt(0) })
            shoot(panelHost, "scope-panel")
            shoot(settingsScreen, "settings")
            shoot(settingsScreen, "settings-data-range", s => { findChild(s, "dataRange").open() })
            shoot(settingsScreen, "settings-hour-picker", s => { findChild(s, "hourPicker").open() })
            shoot(settingsScreen, "settings-profile-editor", s => { findChild(s, "profileEditor").open() })
            App.router.switchBranch(1)
            shoot(shell, "shell-sales", s => { s.companyName = "Harbour Foods"; s.branchId = "__all_branches__" })
        }
    }
}
