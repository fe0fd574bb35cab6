import QtQuick
import QtQuick.Controls
import Tarnvale.Theme
import Tarnvale.Auth
import Tarnvale.Company
import Tarnvale.Shell

// Renders the router's top-level stack: pushes and pops follow it, any
// other change replaces what is shown.
StackView {
    id: stack
    objectName: "topLevel"

    readonly property var router: App.router

    function componentFor(location) {
        switch (location) {
        case "/splash": return splash
        case "/login": return signIn
        case "/signup": return signUp
        case "/company-selection": return companySelection
        case "/shell": return shell
        default: return unknown
        }
    }

    // Screens are told apart by the router's keys: navigating to the
    // location already shown makes a fresh screen.
    property var shownKeys: []

    function sync() {
        const wanted = router.topStack
        const keys = router.topKeys
        const same = (n) => { for (let i = 0; i < n; ++i) if (shownKeys[i] !== keys[i]) return false; return true }
        if (keys.length === shownKeys.length + 1 && same(shownKeys.length)) {
            push(componentFor(wanted[wanted.length - 1]), { location: wanted[wanted.length - 1] })
        } else if (keys.length === shownKeys.length - 1 && same(keys.length)) {
            pop()
        } else if (keys.length !== shownKeys.length || !same(keys.length)) {
            clear(StackView.Immediate)
            for (let i = 0; i < wanted.length; ++i)
                push(componentFor(wanted[i]), { location: wanted[i] }, i === wanted.length - 1 && depth > 0 ? StackView.ReplaceTransition : StackView.Immediate)
        }
        shownKeys = keys.slice()
    }

    Component.onCompleted: sync()
    Connections {
        target: stack.router
        function onChanged() { stack.sync() }
    }

    Component { id: splash; Splash { property string location } }
    Component { id: signIn; SignInScreen { property string location } }
    Component { id: signUp; SignUpScreen { property string location } }
    Component { id: shell; NavigationShell { property string location } }
    Component { id: companySelection; CompanySelectionScreen { property string location } }
    Component { id: unknown; ErrorScreen {} }
}
