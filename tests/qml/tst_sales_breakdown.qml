import QtQuick
import QtQuick.Controls
import QtTest
import Tarnvale.Theme
import Tarnvale.Shell
import Tarnvale.Dashboard
import Tarnvale.Sales

// Home's sales breakdown through the shell and the router, over a scripted
// service: the rows of each dimension, the choice between them by mouse and
// keyboard, an order type opening Sales filtered, and the card's load
// states.
Item {
    id: root
    width: 1200
    height: 900

    Component { id: shellComponent; NavigationShell { width: root.width; height: root.height } }

    TestCase {
        name: "SalesBreakdown"
        when: windowShown

        readonly property string salesPath: "/sales/branch/b1"

        function at(minutesAgo) { return new Date(Date.now() - minutesAgo * 60000).toISOString() }
        // Five sales: 700.00 of sales and one refund of 5.00.
        function sales() {
            return JSON.stringify([
                { id: "A100", branchId: "b1", total: 470, paymentMethod: "Card", cashierName: "Mia",
                  orderType: "dine_in", createdAt: at(1) },
                { id: "A101", branchId: "b1", total: 120, cashierName: "Leo", orderType: "takeaway",
                  createdAt: at(2) },
                { id: "refund-9", branchId: "b1", total: 5, paymentMethod: "cash", cashierName: "Leo",
                  orderType: "dine_in", createdAt: at(3) },
                { id: "A102", branchId: "b1", total: 80, paymentMethod: "cash", cashierName: "mia",
                  orderType: "TAKEAWAY", createdAt: at(4) },
                { id: "A103", branchId: "b1", total: 30, paymentMethod: "card", createdAt: at(5) },
            ])
        }
        function scriptHome(body) {
            backend.reply("GET", "/analytics/summary/branch/b1", 200,
                          JSON.stringify({ data: { financials: { subtotal: 700 }, stats: { sales_count: 4 } } }))
            backend.reply("GET", "/analytics/top-products/branch/b1", 200, JSON.stringify({ data: { products: [] } }))
            backend.reply("GET", salesPath, 200, body === undefined ? sales() : body)
        }

        function item(parent, name) {
            tryVerify(() => findChild(parent, name) !== null, 3000, name)
            return findChild(parent, name)
        }
        function settle() {
            tryVerify(() => [Dashboard.summaryLoad, Dashboard.chartLoad, Dashboard.productsLoad, SalesBreakdown.load]
                          .every(l => !l.busy && l.status !== LoadState.Loading), 5000)
        }
        // The shell on Home, with the scripted figures loaded afresh.
        function openHome() {
            App.router.navigate("/dashboard")
            const shell = createTemporaryObject(shellComponent, root)
            const home = item(shell, "dashboardScreen")
            const before = backend.requestsTo(salesPath)
            mouseClick(item(home, "refreshButton"))
            tryVerify(() => backend.requestsTo(salesPath) > before, 3000)
            settle()
            return shell
        }
        function card(shell) { return item(item(shell, "dashboardScreen"), "salesBreakdownCard") }
        function rowItems(shell) {
            const repeater = item(card(shell), "salesBreakdownRows")
            const out = []
            for (let i = 0; i < repeater.count; ++i)
                out.push(repeater.itemAt(i))
            return out
        }
        // What each row shows: label, count, total, share.
        function rows(shell) {
            return rowItems(shell).map(r => [findChild(r, "breakdownLabel").text, findChild(r, "breakdownCount").text,
                                             findChild(r, "breakdownTotal").text, findChild(r, "breakdownShare").text])
        }
        function row(shell, label) {
            const found = rowItems(shell).find(r => findChild(r, "breakdownLabel").text === label)
            verify(found !== undefined, label)
            return found
        }
        function showOnScreen(shell, target) {
            const page = item(item(shell, "dashboardScreen"), "dashboardPage")
            const y = target.mapToItem(page.contentItem, 0, 0).y
            page.contentY = Math.max(0, Math.min(y - 100, page.contentHeight - page.height))
            wait(0)
        }
        function salesScreen(shell) {
            tryCompare(App.router, "location", "/sales")
            return item(shell, "salesScreen")
        }

        function initTestCase() {
            backend.storeScope("c1", "b1")
        }
        function cleanup() {
            SalesBreakdown.dimension = 0
            settle()
        }

        function test_1_rowsOfEachDimension_data() {
            return [
                { tag: "payment method", segment: "dimension0", rows: [
                    ["Card", "2 sales", "500.00", "71.4%"],
                    ["No payment method", "1 sale", "120.00", "17.1%"],
                    ["Cash", "1 sale", "80.00", "11.4%"],
                    ["Refunds", "1 refund", "-5.00", "-0.7%"]],
                  tip: "Card: 500.00 from 2 sales, 71.4% of the sales." },
                { tag: "cashier", segment: "dimension1", rows: [
                    ["Mia", "2 sales", "550.00", "78.6%"],
                    ["Leo", "1 sale", "120.00", "17.1%"],
                    ["No cashier", "1 sale", "30.00", "4.3%"],
                    ["Refunds", "1 refund", "-5.00", "-0.7%"]],
                  tip: "Mia: 550.00 from 2 sales, 78.6% of the sales." },
                { tag: "order type", segment: "dimension2", rows: [
                    ["Dine In", "1 sale", "470.00", "67.1%"],
                    ["Takeaway", "2 sales", "200.00", "28.6%"],
                    ["Sale", "1 sale", "30.00", "4.3%"],
                    ["Refunds", "1 refund", "-5.00", "-0.7%"]],
                  tip: "Dine In: 470.00 from 1 sale, 67.1% of the sales. Opens Sales filtered to Dine In, "
                       + "where refunds of that order type are listed too." },
            ]
        }
        function test_1_rowsOfEachDimension(data) {
            scriptHome()
            const shell = openHome()
            const segment = item(card(shell), data.segment)
            showOnScreen(shell, segment)
            mouseClick(segment)
            tryCompare(segment, "chosen", true)
            compare(rows(shell), data.rows)
            // The bars are as long as the shares.
            const first = rowItems(shell)[0]
            const bar = findChild(first, "breakdownBar")
            fuzzyCompare(bar.width / bar.parent.width, parseFloat(data.rows[0][3]) / 100, 0.001)
            // Hovered, a row says what it counts; the refunds say what they take off.
            mouseMove(first, first.width / 2, first.height / 2)
            tryVerify(() => first.ToolTip.toolTip.visible && first.ToolTip.toolTip.text === data.tip, 3000,
                      first.ToolTip.toolTip.text)
            compare(first.Accessible.description, data.tip.substring(data.tip.indexOf(": ") + 2))
            compare(row(shell, "Refunds").Accessible.description,
                    "-5.00 from 1 refund, taken off the sales: 0.7% of their total.")
            // Sales without an order type are "Sale" there; their refunds are not.
            if (data.tag === "order type")
                compare(row(shell, "Sale").Accessible.description,
                        "30.00 from 1 sale, 4.3% of the sales. Opens Sales filtered to Sale.")
        }

        // The keyboard: Tab reaches the dimensions, Space and Enter choose,
        // and the arrows' neighbour is a Tab away.
        function test_2_dimensionsByKeyboard() {
            scriptHome()
            const shell = openHome()
            const first = item(card(shell), "dimension0")
            showOnScreen(shell, first)
            first.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Tab)
            verify(item(card(shell), "dimension1").activeFocus)
            keyClick(Qt.Key_Space)
            tryCompare(SalesBreakdown, "dimension", 1)
            compare(rows(shell)[0][0], "Mia")
            keyClick(Qt.Key_Tab)
            verify(item(card(shell), "dimension2").activeFocus)
            keyClick(Qt.Key_Return)
            tryCompare(SalesBreakdown, "dimension", 2)
            compare(rows(shell)[0][0], "Dine In")
            compare(item(card(shell), "dimension2").Accessible.checked, true)
            compare(item(card(shell), "dimension0").Accessible.checked, false)
        }

        // An order type opens Sales with its filter and nothing else: a search
        // left there before is gone. The filter lists the type's refunds too.
        function test_4_anOrderTypeOpensSalesFiltered() {
            scriptHome()
            const shell = openHome()
            App.router.navigate("/sales")
            const sales = salesScreen(shell)
            tryVerify(() => Sales.load.status === LoadState.Ready && !Sales.load.busy, 5000)
            Sales.setSearchText("A10")
            App.router.navigate("/dashboard")
            tryCompare(App.router, "location", "/dashboard")

            SalesBreakdown.dimension = 2
            const takeaway = row(shell, "Takeaway")
            showOnScreen(shell, takeaway)
            mouseClick(takeaway)
            salesScreen(shell)
            compare(Sales.searchText, "")
            compare(item(sales, "orderSelector").displayText, "Takeaway")
            tryCompare(item(sales, "ordersChip"), "text", "2 of 5 orders")
            compare(item(sales, "salesTotal").text, "200.00")

            // By keyboard: Tab from the last dimension reaches the first row.
            App.router.navigate("/dashboard")
            const last = item(card(shell), "dimension2")
            showOnScreen(shell, last)
            last.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Tab)
            const dineIn = row(shell, "Dine In")
            verify(dineIn.activeFocus)
            tryVerify(() => dineIn.ToolTip.toolTip.visible, 3000)
            keyClick(Qt.Key_Return)
            salesScreen(shell)
            // Home's tip goes with Home.
            tryVerify(() => !dineIn.ToolTip.toolTip.visible, 3000)
            compare(item(sales, "orderSelector").displayText, "Dine In")
            tryCompare(item(sales, "ordersChip"), "text", "2 of 5 orders")
            compare(item(sales, "salesTotal").text, "465.00")
        }

        // A fresh Sales screen (never visited) clears its filters when it is
        // made; the order type still applies.
        function test_3_anOrderTypeOpensSalesNeverVisited() {
            scriptHome()
            const shell = openHome()
            SalesBreakdown.dimension = 2
            const sale = row(shell, "Sale")
            showOnScreen(shell, sale)
            sale.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
            const sales = salesScreen(shell)
            compare(item(sales, "orderSelector").displayText, "Sale")
            tryCompare(item(sales, "ordersChip"), "text", "1 of 5 orders")
            compare(item(sales, "salesTotal").text, "30.00")
        }

        // Payment methods, cashiers and the refunds have no filter on Sales:
        // their rows are no links and take no focus.
        function test_5_rowsWithoutAFilterStayHome_data() {
            return [
                { tag: "payment method", dimension: 0, label: "Card" },
                { tag: "cashier", dimension: 1, label: "Mia" },
                { tag: "refunds", dimension: 2, label: "Refunds" },
            ]
        }
        function test_5_rowsWithoutAFilterStayHome(data) {
            scriptHome()
            const shell = openHome()
            SalesBreakdown.dimension = data.dimension
            const target = row(shell, data.label)
            showOnScreen(shell, target)
            verify(!target.activeFocusOnTab)
            compare(findChild(target, "breakdownLink").opacity, 0)
            mouseClick(target)
            wait(50)
            compare(App.router.location, "/dashboard")
        }

        // The card shows the sales list's load: a spinner while the first
        // list loads, a failure, nothing in the window, and a refresh's rows.
        function test_6_loadStates() {
            scriptHome()
            const shell = openHome()
            const c = card(shell)
            compare(rows(shell).length, 4)

            backend.reply("GET", salesPath, 200, sales(), 800)
            backend.loadAfresh()
            tryVerify(() => item(c, "breakdownLoading").visible, 3000)
            verify(!item(c, "salesBreakdownRows").parent.visible)
            settle()
            verify(!item(c, "breakdownLoading").visible)
            compare(rows(shell).length, 4)

            backend.reply("GET", salesPath, 500, JSON.stringify({ message: "Service down" }))
            backend.loadAfresh()
            tryVerify(() => item(c, "breakdownUnavailable").visible, 5000)
            verify(!item(c, "breakdownEmpty").visible)

            scriptHome("[]")
            mouseClick(item(item(shell, "dashboardScreen"), "refreshButton"))
            tryVerify(() => item(c, "breakdownEmpty").visible, 5000)
            compare(item(c, "breakdownEmpty").text, "No sales in this window")
            compare(rows(shell).length, 0)

            // A refresh brings the new rows in.
            scriptHome(JSON.stringify([{ id: "B1", branchId: "b1", total: 42, paymentMethod: "Wallet",
                                         createdAt: at(1) }]))
            mouseClick(item(item(shell, "dashboardScreen"), "refreshButton"))
            tryVerify(() => rows(shell).length === 1, 5000)
            compare(rows(shell)[0], ["Wallet", "1 sale", "42.00", "100.0%"])
        }
    }
}
