import QtQuick
import QtQuick.Controls
import QtTest
import Tarnvale.Theme
import Tarnvale.Shell
import Tarnvale.Company
import Tarnvale.Settings
import Tarnvale.Sales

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

        // The dot marks the current destination only, whatever was chosen
        // while the rail was collapsed.
        function test_selectionDotFollowsThroughCollapse() {
            const shell = createTemporaryObject(shellComponent, root)
            const rail = findChild(shell, "sideRail")
            const dotShown = i => {
                const dot = findChild(item(shell, "railItem" + i), "selectedDot")
                return dot.visible && dot.width > 0 && dot.opacity > 0 && dot.parent.visible
            }
            tryVerify(() => dotShown(0))
            mouseClick(findChild(shell, "collapseButton"))
            tryCompare(rail, "width", 84)
            mouseClick(item(shell, "railItem3"))
            compare(App.router.location, "/sessions")
            mouseClick(findChild(shell, "expandButton"))
            tryCompare(rail, "width", 278)
            tryVerify(() => dotShown(3), 2000, "the current destination's dot")
            for (const other of [0, 1, 2, 4, 5])
                tryVerify(() => !dotShown(other), 2000, "no dot on destination " + other)
        }

        // Every data screen's refresh icon is drawn at the same size.
        function test_refreshIconsAlike() {
            const shell = createTemporaryObject(shellComponent, root)
            const sizes = []
            for (const [index, name] of [[0, "refreshButton"], [1, "refreshButton"], [2, "refreshButton"],
                                         [3, "refreshButton"], [4, "refreshCompaniesButton"]]) {
                mouseClick(item(shell, "railItem" + index))
                const branch = item(shell, "branch" + index)
                tryVerify(() => findChild(branch, name) !== null && findChild(branch, name).visible, 3000, name)
                const icon = findChild(findChild(branch, name), "topBarIcon")
                verify(icon !== null, "screen " + index + " draws its refresh icon as the others do")
                sizes.push(icon.paintedWidth + "x" + icon.paintedHeight)
            }
            compare(sizes, Array(5).fill("24x24"))
        }

        // Ctrl+1 goes Home at once after a data range is chosen: the sheet
        // that closed keeps neither the focus nor the keyboard.
        function test_shortcutRightAfterADataRange() {
            const shell = createTemporaryObject(shellComponent, root)
            mouseClick(item(shell, "railItem5"))
            compare(App.router.location, "/settings")
            const settings = item(shell, "settingsScreen")
            mouseClick(item(settings, "dataRangeRow"))
            const sheet = item(settings, "dataRange")
            tryVerify(() => sheet.opened, 3000)
            waitForRendering(sheet.contentItem)
            const current = Preferences.periods.findIndex(p => p.selected)
            mouseClick(item(sheet.contentItem, "periodRow" + (current === 1 ? 2 : 1)))
            tryVerify(() => !sheet.opened, 3000)
            keyClick(Qt.Key_1, Qt.ControlModifier) // while it slides out
            compare(App.router.location, "/dashboard")
            Preferences.setPeriodAt(current)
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

        // Before a company and branch are chosen, each data screen says so
        // below its title, and its button opens the choice; the choice made,
        // the screen is back.
        function test_scopePromptUntilAScopeIsChosen() {
            backend.storeScope("", "")
            Scope.clearCompany()
            backend.reply("GET", "/mobile/companies", 200,
                          '[{"_id":"c1","name":"Harbour Foods","code":"HF1"},{"_id":"c2","name":"Northside"}]')
            backend.reply("GET", "/mobile/branches", 200, '[{"_id":"b1","name":"Quay Street","companyId":"c1"}]')
            const shell = createTemporaryObject(shellComponent, root)
            const prompt = item(shell, "scopePrompt")
            verify(!prompt.visible, "not before the companies are asked for")
            tryVerify(() => Scope.hasCompanies && !Scope.loading, 3000)
            tryVerify(() => prompt.visible, 3000)
            compare(item(prompt, "scopePromptText").text, "Choose a company and branch to see your figures.")
            const shown = [["/sales", true], ["/expenses", true], ["/sessions", true], ["/company", false],
                           ["/settings", false], ["/dashboard", true]]
            for (const [route, visible] of shown) {
                App.router.navigate(route)
                compare(prompt.visible, visible, route)
            }
            // The figures beneath the prompt give no tooltips either.
            const tile = item(shell, "subtotalTile")
            mouseMove(tile, tile.width / 2, tile.height / 2)
            wait(900)
            verify(!tile.ToolTip.visible, "a tooltip showed through the prompt")

            const button = item(prompt, "scopePromptButton")
            button.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
            const panel = item(shell, "scopePanel")
            tryVerify(() => panel.opened, 3000)
            mouseClick(item(panel.contentItem, "companyRow0"))
            tryVerify(() => Scope.complete && !Scope.loading, 3000)
            tryVerify(() => !prompt.visible, 3000)
            compare(Scope.companyName, "Harbour Foods")
            App.router.navigate("/sales")
            verify(!prompt.visible)
            // A stored choice stands when the lists cannot load: the screen
            // loads (or says why it cannot), without the prompt.
            backend.reply("GET", "/mobile/companies", 503, '{"message":"Service asleep"}')
            Scope.loadCompanies()
            tryVerify(() => !Scope.loading && Scope.errorMessage.length > 0, 3000)
            verify(!prompt.visible)
        }

        // Compact, the data screens' top bars show the scope as a chip that
        // opens "Company & Branch"; wide, the rail shows it instead.
        // A refund's notification clicked before Sales was ever opened: the
        // sales screen made then searches for that sale.
        function test_aRefundAlertOpensSalesMadeForIt() {
            App.router.navigate("/login")
            App.router.navigate("/dashboard")
            Sales.setSearchText("latte") // the view lives on; its screen is made anew
            const shell = createTemporaryObject(shellComponent, root)
            verify(!findChild(shell, "salesScreen"), "Sales was opened before")
            backend.alertClicked("/sales", "refund-9")
            compare(App.router.location, "/sales")
            const field = item(item(shell, "salesScreen"), "searchField")
            tryCompare(field, "text", "refund-9", 2000)
            compare(Sales.searchText, "refund-9")
        }

        function test_scopeChipWhenCompact() {
            backend.storeScope("c1", "b1")
            backend.reply("GET", "/mobile/companies", 200, '[{"_id":"c1","name":"Harbour Foods","code":"HF1"}]')
            backend.reply("GET", "/mobile/branches", 200, '[{"_id":"b1","name":"Quay Street","companyId":"c1"}]')
            Scope.loadCompanies()
            tryVerify(() => Scope.complete && !Scope.loading, 3000)
            const shell = createTemporaryObject(shellComponent, root)
            const wideChip = item(findChild(shell, "dashboardScreen"), "scopeChip")
            verify(!wideChip.visible)

            root.width = 390
            for (const [route, screenName] of [["/sales", "salesScreen"], ["/dashboard", "dashboardScreen"]]) {
                App.router.navigate(route)
                const chip = item(item(shell, screenName), "scopeChip")
                tryVerify(() => chip.visible, 2000, route)
                compare(chip.text, "Harbour Foods · Quay Street")
            }
            const chip = item(findChild(shell, "dashboardScreen"), "scopeChip")
            chip.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
            const panel = item(shell, "scopePanel")
            tryVerify(() => panel.opened, 3000)
            panel.close()
            tryVerify(() => !panel.visible, 3000)
            App.router.navigate("/settings")
            const settingsChip = findChild(item(shell, "settingsScreen"), "scopeChip")
            verify(!settingsChip.visible, "Settings shows no chip")
            // No scope for the cases after this one.
            backend.storeScope("", "")
            Scope.clearCompany()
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
