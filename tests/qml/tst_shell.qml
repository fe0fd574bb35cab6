import QtQuick
import QtTest
import Tarnvale.Theme
import Tarnvale.Shell

// The navigation shell's layouts and selection, and the notices.
Item {
    id: root
    width: 1200
    height: 800

    Component { id: shellComponent; NavigationShell { width: root.width; height: root.height } }

    NoticeHost { id: host }
    Rectangle { id: asker; width: 10; height: 10 }

    TestCase {
        name: "Shell"
        when: windowShown

        // Delegates appear once the shell is laid out.
        function item(shell, name) {
            tryVerify(() => findChild(shell, name) !== null, 2000, name)
            return findChild(shell, name)
        }

        function init() {
            root.width = 1200
            App.router.navigate("/dashboard")
        }

        function test_breakpoint_data() {
            return [
                { tag: "900 is wide", width: 900, wide: true },
                { tag: "899 is compact", width: 899, wide: false },
            ]
        }

        function test_breakpoint(data) {
            const shell = createTemporaryObject(shellComponent, root)
            root.width = data.width
            compare(findChild(shell, "sideRail").visible, data.wide)
            compare(findChild(shell, "bottomNavBar").visible, !data.wide)
        }

        function test_collapseSurvivesResizing() {
            const shell = createTemporaryObject(shellComponent, root)
            const rail = findChild(shell, "sideRail")
            mouseClick(findChild(shell, "collapseButton"))
            verify(shell.collapsed)
            tryCompare(rail, "width", 84)
            root.width = 600
            verify(!rail.visible)
            root.width = 1200
            verify(rail.visible)
            verify(shell.collapsed)
            tryCompare(rail, "width", 84)
            mouseClick(findChild(shell, "expandButton"))
            tryCompare(rail, "width", 278)
        }

        function test_selectingDestinations() {
            const shell = createTemporaryObject(shellComponent, root)
            mouseClick(item(shell, "railItem1"))
            compare(App.router.location, "/sales")
            App.router.push("/sales")
            compare(App.router.branchStacks[1].length, 2)
            mouseClick(item(shell, "railItem0"))
            compare(App.router.branchIndex, 0)
            mouseClick(item(shell, "railItem1"))
            compare(App.router.branchStacks[1].length, 2) // kept while away
            mouseClick(item(shell, "railItem1"))
            compare(App.router.branchStacks[1].length, 1) // the current one again: its root
        }

        function test_bottomBarAndShortcuts() {
            root.width = 390
            const shell = createTemporaryObject(shellComponent, root)
            mouseClick(item(shell, "barItem4"))
            compare(App.router.location, "/company")
            keyClick(Qt.Key_3, Qt.ControlModifier)
            compare(App.router.location, "/expenses")
        }

        function test_headerAndProfileFallbacks() {
            const shell = createTemporaryObject(shellComponent, root)
            compare(findChild(shell, "railTitle").text, "Tarnvale")
            compare(findChild(shell, "railSubtitle").text, "No branch selected")
            shell.branchId = "__all_branches__"
            compare(findChild(shell, "railSubtitle").text, "All branches")
            shell.companyName = "Harbour Foods"
            shell.branchName = "Quay Street"
            compare(findChild(shell, "railTitle").text, "Harbour Foods")
            compare(findChild(shell, "railSubtitle").text, "Quay Street")
            compare(findChild(shell, "profileName").text, "Owner")
            compare(findChild(shell, "avatarInitial").text, "O")
            compare(findChild(shell, "profileEmail").text, "Signed in")
        }

        function test_noticeLastsWhileItsViewIsShown() {
            asker.visible = true
            Notices.show("Saved", asker)
            verify(host.shown)
            compare(host.text, "Saved")
            asker.visible = false
            verify(!host.shown)
            asker.visible = true
            Notices.show("Again", asker)
            verify(host.shown)
            tryCompare(host, "shown", false, 6000) // 4 seconds
        }
    }
}
