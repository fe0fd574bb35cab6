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

    property var shown: []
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

    function sync() {
        const wanted = router.topStack
        const same = (n) => { for (let i = 0; i < n; ++i) if (shown[i] !== wanted[i]) return false; return true }
        if (wanted.length === shown.length + 1 && same(shown.length)) {
            push(componentFor(wanted[wanted.length - 1]), { location: wanted[wanted.length - 1] })
        } else if (wanted.length === shown.length - 1 && same(wanted.length)) {
            pop()
        } else if (wanted.length !== shown.length || !same(wanted.length)) {
            clear(StackView.Immediate)
            for (let i = 0; i < wanted.length; ++i)
                push(componentFor(wanted[i]), { location: wanted[i] }, i === wanted.length - 1 && depth > 0 ? StackView.ReplaceTransition : StackView.Immediate)
        }
        shown = wanted.slice()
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
