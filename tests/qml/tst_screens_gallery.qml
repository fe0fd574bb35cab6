import QtQuick
import QtTest
import Tarnvale.Theme
import Tarnvale.Core
import Tarnvale.Shell
import Tarnvale.Auth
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
                wait(component === splash ? 1700 : 400)
                const image = grabImage(frame)
                compare(image.width, w)
                if (screenshotDir.length > 0)
                    image.save(screenshotDir + "/" + name + "-" + w + ".png")
                screen.destroy()
                wait(50)
            }
        }

        function test_gallery() {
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
            App.router.switchBranch(1)
            shoot(shell, "shell-sales", s => { s.companyName = "Harbour Foods"; s.branchId = "__all_branches__" })
        }
    }
}
