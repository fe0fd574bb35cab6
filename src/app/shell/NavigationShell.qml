import QtQuick
import QtQuick.Controls
import Tarnvale.Theme
import Tarnvale.Company

// The frame of the six main screens: a collapsible side rail at 900 px and
// wider, a floating bottom bar below. Each visited branch keeps its screen
// alive; only the current one is shown.
Item {
    id: shell
    objectName: "navigationShell"

    property bool collapsed: false
    readonly property bool wide: width >= Theme.wideBreakpoint
    readonly property var router: App.router
    // The scope shown in the rail header.
    property string railTitle: Scope.railTitle
    property string railSubtitle: Scope.railSubtitle

    function select(index) { router.switchBranch(index) }

    // The owner's companies load when the shell is first shown; until
    // they are asked for, nothing says a scope is missing.
    property bool scopeAsked: false
    Timer {
        interval: 0
        running: true
        onTriggered: {
            Scope.loadIfEmpty()
            shell.scopeAsked = true
        }
    }

    // Only the layout's own navigation is made: the other one is made when
    // the window crosses the breakpoint.
    Loader {
        id: rail
        objectName: "sideRail"
        active: shell.wide
        visible: shell.wide
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        sourceComponent: SideRail {
            collapsed: shell.collapsed
            currentIndex: shell.router.branchIndex
            title: shell.railTitle
            subtitle: shell.railSubtitle
            onToggle: shell.collapsed = !shell.collapsed
            onSelected: index => shell.select(index)
        }
    }

    Item {
        id: content
        anchors.left: shell.wide ? rail.right : parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom

        Repeater {
            model: 6
            delegate: Loader {
                id: branchLoader
                required property int index
                objectName: "branch" + index
                anchors.fill: parent
                active: shell.router.visitedBranches[index] === true
                visible: shell.router.branchIndex === index
                // Under the prompt, the screen's zeros take no keys either.
                enabled: !(prompt.visible && visible)
                sourceComponent: StackView {
                    id: stack
                    readonly property int branch: branchLoader.index
                    readonly property string title: shell.router.destinations[branch].label

                    function sync() {
                        const wanted = shell.router.branchStacks[branch].length
                        while (depth > wanted)
                            pop(StackView.Immediate)
                        while (depth < wanted)
                            push(stack.screen !== "" ? stack.screen : placeholder, {},
                                 depth === 0 ? StackView.Immediate : StackView.PushTransition)
                    }

                    Component {
                        id: placeholder
                        PlaceholderScreen { title: stack.title }
                    }
                    // The destination's screen (a file of its feature's module); a placeholder until it has one.
                    readonly property string screen: shell.router.destinations[branch].screen
                    Component.onCompleted: sync()
                    Connections {
                        target: shell.router
                        function onChanged() { stack.sync() }
                    }
                }
            }
        }
    }

    // The data screens (Home, Sales, Expenses, Sessions) have nothing to
    // show before a company and branch are chosen: below their top bar,
    // they say so once the companies have loaded.
    ScopePrompt {
        id: prompt
        anchors.fill: content
        anchors.topMargin: 64
        visible: shell.scopeAsked && shell.router.branchIndex <= 3 && !Scope.chosen && !Scope.loading
                 && shell.router.branchStacks[shell.router.branchIndex].length === 1
        onChoose: scopePanel.open()
    }
    LazyPopup {
        id: scopePanel
        sourceComponent: ScopePanel {}
    }

    // Compact, the rail's scope header is gone: the top bars show it as a
    // chip that opens the panel.
    Binding {
        target: App
        property: "scopeText"
        value: shell.wide || !Scope.chosen ? "" : shell.railTitle + " · " + shell.railSubtitle
    }
    Component.onDestruction: App.scopeText = ""
    Connections {
        target: App
        function onScopeAsked() { scopePanel.open() }
    }

    Loader {
        id: bar
        objectName: "bottomNavBar"
        active: !shell.wide
        visible: !shell.wide
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        sourceComponent: BottomNavBar {
            currentIndex: shell.router.branchIndex
            onSelected: index => shell.select(index)
        }
    }

    Repeater {
        model: 6
        delegate: Item {
            required property int index
            Shortcut {
                sequence: "Ctrl+" + (index + 1)
                onActivated: shell.select(index)
            }
        }
    }
}
