import QtQuick
import QtTest
import Tarnvale.Theme
import Tarnvale.Shell
import Tarnvale.Company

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

        // The fall-backs stand in only for a missing choice: a selected
        // company or branch shows its name as it is, even an empty one.
        function test_headerAndProfileFallbacks() {
            const shell = createTemporaryObject(shellComponent, root)
            backend.reply("GET", "/mobile/companies", 500, '{"message":"down"}')
            Scope.loadCompanies()
            tryVerify(() => !Scope.loading, 3000)
            compare(findChild(shell, "railTitle").text, "Tarnvale")
            compare(findChild(shell, "railSubtitle").text, "No branch selected")
            compare(findChild(shell, "profileName").text, "Owner")
            compare(findChild(shell, "avatarInitial").text, "O")
            compare(findChild(shell, "profileEmail").text, "Signed in")

            // A stored company (with no name) and all its branches.
            backend.storeScope("c1", "__all_branches__")
            backend.reply("GET", "/mobile/companies", 200, '[{"_id":"c1","name":"","code":"NN1"}]')
            backend.reply("GET", "/mobile/branches", 200, '[{"_id":"b1","name":"","desktopId":"D1"}]')
            Scope.loadCompanies()
            tryVerify(() => Scope.hasCompany && !Scope.loading, 3000)
            compare(findChild(shell, "railTitle").text, "")
            compare(findChild(shell, "railSubtitle").text, "All branches")
            Scope.selectBranchAt(0)
            tryVerify(() => Scope.branchId === "b1", 3000)
            compare(findChild(shell, "railSubtitle").text, "")
        }

        function test_noticeLastsWhileItsViewIsShown() {
            asker.visible = true
            Notices.show("Saved", asker)
            verify(host.shown)
            compare(host.text, "Saved")
            asker.visible = false
            verify(!host.shown)
            Notices.show("Unseen", asker) // asked for by a hidden view: not shown
            verify(!host.shown)
            asker.visible = true
            Notices.show("Again", asker)
            verify(host.shown)
            tryCompare(host, "shown", false, 6000) // 4 seconds
        }
    }
}
