import QtQuick
import QtQuick.Controls
import QtTest
import Tarnvale.Theme
import Tarnvale.Shell
import Tarnvale.Dashboard
import Tarnvale.Company

// Home's branches side by side, through the shell and the router, over a
// scripted service with three branches of one company: the rows, sorting
// from the headers with the keyboard, the online marks, and choosing a row.
Item {
    id: root
    width: 1440
    height: 900

    Component { id: shellComponent; NavigationShell { width: root.width; height: root.height } }
    NoticeHost { id: host }

    TestCase {
        name: "BranchesCard"
        when: windowShown

        function initTestCase() { backend.activateAccessibility() }
        // Any QML warning while the card is built or used fails the case.
        function init() { failOnWarning(/.*/) }
        function cleanup() {
            root.width = 1440
            root.height = 900
        }

        function item(parent, name) {
            tryVerify(() => findChild(parent, name) !== null, 3000, name)
            return findChild(parent, name)
        }
        function settle() {
            tryVerify(() => !Dashboard.refreshing && [Dashboard.summaryLoad, Dashboard.chartLoad, Dashboard.productsLoad]
                          .every(l => !l.busy && l.status !== LoadState.Loading), 5000)
        }
        function summaryBody(subtotal, refund, count) {
            return JSON.stringify({ data: { financials: { subtotal: subtotal, total_refund: refund },
                                            stats: { sales_count: count } } })
        }
        // Quay Street (seen a minute ago) sells most, Anchor Lane (last
        // seen long ago) has refunds, Market Hall (online by its flag) has
        // no orders.
        function scriptThreeBranches() {
            const seen = new Date(Date.now() - 60000).toISOString()
            backend.reply("GET", "/mobile/companies", 200, '[{"id":"c1","name":"Harbour Foods","code":"HF1"}]')
            backend.reply("GET", "/mobile/branches", 200, JSON.stringify([
                { id: "b1", name: "Quay Street", companyId: "c1", lastSeenAt: seen },
                { id: "b2", name: "Anchor Lane", companyId: "c1", lastSeenAt: "2020-01-01T10:00:00Z" },
                { id: "b3", name: "Market Hall", companyId: "c1", isOnline: true } ]))
            backend.reply("GET", "/analytics/summary/branch/b1", 200, summaryBody(600, 0, 6))
            backend.reply("GET", "/analytics/summary/branch/b2", 200, summaryBody(300, 20, 4))
            backend.reply("GET", "/analytics/summary/branch/b3", 200, summaryBody(0, 0, 0))
            for (const b of ["b1", "b2", "b3"]) {
                backend.reply("GET", "/analytics/top-products/branch/" + b, 200, '{"data":{"products":[]}}')
                backend.reply("GET", "/sales/branch/" + b, 200, '{"data":{"sales":[]}}')
            }
        }
        function openHomeWithAllBranches() {
            scriptThreeBranches()
            backend.storeScope("c1", "__all_branches__")
            App.router.navigate("/dashboard")
            const shell = createTemporaryObject(shellComponent, root)
            const screen = item(shell, "dashboardScreen")
            tryVerify(() => Scope.allBranches && Scope.branches.length === 3, 3000)
            tryCompare(item(screen, "netSalesText"), "text", "880.00", 5000)
            settle()
            const card = item(screen, "branchesCard")
            tryVerify(() => card.visible, 3000)
            return screen
        }
        function rowCount(screen) { return item(screen, "branchRows").count }
        function cell(screen, index, name) {
            return findChild(item(screen, "branchRows").itemAt(index), name).text
        }
        function names(screen) {
            const out = []
            for (let i = 0; i < rowCount(screen); ++i)
                out.push(cell(screen, i, "rowName"))
            return out
        }
        // Scrolls Home so that `target` is in view, as the owner would,
        // and clicks it once the rows stand where they are drawn.
        function click(screen, target) {
            const page = item(screen, "dashboardPage")
            const top = target.mapToItem(page.contentItem, 0, 0).y
            if (top < page.contentY || top + target.height > page.contentY + page.height)
                page.contentY = Math.max(0, Math.min(page.contentHeight - page.height, top - 16))
            waitForRendering(screen)
            mouseClick(target)
        }
        // With a folder for screenshots: Home with the card in view.
        function shot(screen, name) {
            if (screenshotDir.length === 0)
                return
            const page = item(screen, "dashboardPage")
            const card = item(screen, "branchesCard")
            page.contentY = Math.max(0, Math.min(page.contentHeight - page.height,
                                                 card.mapToItem(page.contentItem, 0, 0).y - 200))
            wait(400)
            grabImage(root).save(screenshotDir + "/" + name + ".png")
        }
        function headerText(screen, column) {
            return findChild(item(screen, "branchHeader" + column), "headerLabel").text
        }

        function test_1_rowsSortingAndChoosingABranch() {
            const screen = openHomeWithAllBranches()
            compare(rowCount(screen), 3)
            shot(screen, "home-branches-1440")
            // Every header and row has a name and is reached by Tab.
            compare(backend.accessibilityProblems(item(screen, "branchesCard")).join("\n"), "")
            compare(item(screen, "branchFiguresRow0").Accessible.name,
                    "Quay Street, net sales 600.00, 6 orders, average sale 100.00, refunds 0.00, share 68.2%, till online")
            // Largest net sales first, as the card opens.
            compare(names(screen), ["Quay Street", "Anchor Lane", "Market Hall"])
            compare(headerText(screen, 1), "Net sales \u2193")
            const expected = [
                ["600.00", "6", "100.00", "0.00", "68.2%", "Online"],
                ["280.00", "4", "70.00", "20.00", "31.8%", "Offline"],
                ["0.00", "0", "--", "0.00", "0.0%", "Online"]]
            for (let i = 0; i < 3; ++i)
                compare(["rowNetSales", "rowOrders", "rowAverage", "rowRefunds", "rowShare", "onlineText"]
                        .map(n => cell(screen, i, n)), expected[i], names(screen)[i])

            // The keyboard: the Branch header sorts A to Z, Enter again Z to A.
            const branchHeader = item(screen, "branchHeader0")
            branchHeader.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            compare(names(screen), ["Anchor Lane", "Market Hall", "Quay Street"])
            compare(headerText(screen, 0), "Branch \u2191")
            compare(headerText(screen, 1), "Net sales")
            keyClick(Qt.Key_Enter)
            compare(names(screen), ["Quay Street", "Market Hall", "Anchor Lane"])
            compare(headerText(screen, 0), "Branch \u2193")
            // Tab reaches the next headers; Space sorts by refunds, largest first, then smallest.
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Tab)
            const refundsHeader = item(screen, "branchHeader4")
            verify(refundsHeader.activeFocus, "Tab goes from header to header")
            // The header says what it counts, as the key figures do.
            tryVerify(() => refundsHeader.ToolTip.visible, 3000, "the tip shows on keyboard focus")
            verify(refundsHeader.ToolTip.text.startsWith("Money refunded in "), refundsHeader.ToolTip.text)
            compare(refundsHeader.ToolTip.text, Dashboard.tips.refunds)
            compare(item(screen, "branchHeader5").Accessible.description,
                    "The branch's part of all branches' net sales; -- when those come to 0 or less.")
            keyClick(Qt.Key_Space)
            compare(names(screen), ["Anchor Lane", "Market Hall", "Quay Street"])
            compare(headerText(screen, 4), "Refunds \u2193")
            keyClick(Qt.Key_Space)
            compare(names(screen), ["Market Hall", "Quay Street", "Anchor Lane"])
            compare(headerText(screen, 4), "Refunds \u2191")
            // The till column: online first.
            click(screen, item(screen, "branchHeader6"))
            compare(names(screen).slice(2), ["Anchor Lane"])

            // Choosing a row shows that branch only: Home's figures are its own
            // and the card goes.
            const anchorRow = item(screen, "branchFiguresRow2")
            compare(findChild(anchorRow, "rowName").text, "Anchor Lane")
            click(screen, anchorRow)
            tryCompare(Scope, "branchId", "b2", 3000)
            compare(Scope.branchName, "Anchor Lane")
            tryCompare(item(host, "noticeText"), "text", "Showing data for Anchor Lane", 3000)
            compare(item(screen, "dashboardPage").contentY, 0)
            tryCompare(item(screen, "netSalesText"), "text", "280.00", 5000)
            compare(findChild(item(screen, "ordersTile"), "tileValue").text, "4")
            tryVerify(() => !item(screen, "branchesCard").visible, 3000)
            settle()
        }

        // At 390 px each row stacks its figures; the header keeps the
        // branch, the net sales and the share; a row chosen with the
        // keyboard scopes to it.
        function test_2_narrowRowsAndKeyboardChoice() {
            root.width = 390
            root.height = 800
            const screen = openHomeWithAllBranches()
            for (const c of [2, 3, 4, 6])
                verify(!item(screen, "branchHeader" + c).visible, "column " + c + " is hidden narrow")
            for (const c of [0, 1, 5])
                verify(item(screen, "branchHeader" + c).visible, "column " + c + " is shown narrow")
            shot(screen, "home-branches-390")
            compare(backend.accessibilityProblems(item(screen, "branchesCard")).join("\n"), "")
            // Largest net sales first, whatever an earlier case chose.
            item(screen, "branchHeader1").forceActiveFocus(Qt.TabFocusReason)
            for (let i = 0; i < 2 && headerText(screen, 1) !== "Net sales \u2193"; ++i)
                keyClick(Qt.Key_Space)
            compare(headerText(screen, 1), "Net sales \u2193")
            const narrowNames = []
            for (let i = 0; i < rowCount(screen); ++i)
                narrowNames.push(cell(screen, i, "rowNameNarrow"))
            compare(narrowNames, ["Quay Street", "Anchor Lane", "Market Hall"])
            compare(cell(screen, 1, "rowDetailsNarrow"), "4 orders \u00b7 avg 70.00 \u00b7 refunds 20.00 \u00b7 Offline")
            compare(cell(screen, 2, "rowDetailsNarrow"), "0 orders \u00b7 avg -- \u00b7 refunds 0.00 \u00b7 Online")
            keyClick(Qt.Key_Tab) // the share header
            keyClick(Qt.Key_Tab) // the first row
            verify(item(screen, "branchFiguresRow0").activeFocus, "Tab reaches the rows")
            // A refresh with nothing new leaves the row, and the focus on it, in place.
            const focused = item(screen, "branchFiguresRow0")
            Dashboard.refresh()
            settle()
            verify(focused.activeFocus, "the focus stayed through a refresh")
            // New figures fill the focused row in place.
            backend.reply("GET", "/analytics/summary/branch/b1", 200, summaryBody(900, 0, 9))
            Dashboard.refresh()
            tryCompare(item(screen, "netSalesText"), "text", "1,180.00", 5000)
            settle()
            compare(cell(screen, 0, "rowDetailsNarrow"), "9 orders \u00b7 avg 100.00 \u00b7 refunds 0.00 \u00b7 Online")
            verify(focused.activeFocus, "the focus stayed through new figures")
            keyClick(Qt.Key_Return)
            tryCompare(Scope, "branchId", "b1", 3000)
            tryCompare(item(screen, "netSalesText"), "text", "900.00", 5000)
            tryVerify(() => !item(screen, "branchesCard").visible, 3000)
            settle()
        }
    }
}
