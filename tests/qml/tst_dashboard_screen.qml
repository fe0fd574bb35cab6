import QtQuick
import QtQuick.Controls
import QtTest
import Tarnvale.Theme
import Tarnvale.Settings
import Tarnvale.Shell
import Tarnvale.Dashboard
import Tarnvale.Company

// The dashboard through the shell and the router, over a scripted service.
// The cases share one container and run in name order: first without a
// company, then with one stored.
Item {
    id: root
    width: 1200
    height: 900

    Component { id: shellComponent; NavigationShell { width: root.width; height: root.height } }
    Component { id: screenComponent; DashboardScreen {} }
    SignalSpy { id: spinnerSpy; signalName: "visibleChanged" }
    SignalSpy { id: pillSpy; signalName: "textChanged" }

    TestCase {
        name: "DashboardScreen"
        when: windowShown

        function cleanup() { root.width = 1200 }

        function item(parent, name) {
            tryVerify(() => findChild(parent, name) !== null, 3000, name)
            return findChild(parent, name)
        }
        function openDashboard() {
            App.router.navigate("/dashboard")
            const shell = createTemporaryObject(shellComponent, root)
            return item(shell, "dashboardScreen")
        }
        // Every area's load has ended and shows its outcome, so that nothing
        // of a case is still arriving when the next one starts.
        function settle() {
            tryVerify(() => !Dashboard.refreshing && [Dashboard.summaryLoad, Dashboard.chartLoad, Dashboard.productsLoad]
                          .every(l => !l.busy && l.status !== LoadState.Loading), 5000)
        }
        function tileValue(screen, name) { return findChild(item(screen, name), "tileValue").text }
        function pill(screen, name) { return findChild(item(screen, name), "pillValue").text }

        function summaryBody(f) {
            return JSON.stringify({ data: { financials: f, stats: { sales_count: 12 } } })
        }
        function scriptDay(salesTotal) {
            backend.reply("GET", "/analytics/summary/branch/b1", 200, summaryBody({
                subtotal: 1000, gst_amount: 160, service_charges: 50, other_charges: 10,
                discount_amount: 100, total_refund: 20 }))
            backend.reply("GET", "/analytics/top-products/branch/b1", 200, JSON.stringify({ data: { products: [
                { _id: "p1", name: "Masala Tea", quantity: 2.6, revenue: 1200, cost: 500, profit: 700 },
                { _id: "p2", name: "Samosa", quantity: 1, revenue: 40, cost: 10, profit: 30 } ] } }))
            backend.reply("GET", "/sales/branch/b1", 200, JSON.stringify({ data: { sales: [
                { _id: "s1", created_at: new Date().toISOString(), total: salesTotal } ] } }))
        }

        function test_1_withoutACompanyShowsZerosAndAsksNothing() {
            const before = backend.requestCount()
            const screen = createTemporaryObject(screenComponent, root, { width: 900, height: 900 })
            mouseClick(item(screen, "refreshButton"))
            // A request of the refresh would be on record before this one.
            backend.reply("GET", "/mobile/companies", 200, "[]")
            Scope.loadCompanies()
            tryVerify(() => backend.requestCount() > before, 3000)
            wait(0)
            compare(backend.requestCount(), before + 1)
            compare(backend.requestsTo("/mobile/companies"), 1)
            compare(item(screen, "netSalesText").text, "0.00")
            compare(tileValue(screen, "ordersTile"), "0")
            compare(tileValue(screen, "subtotalTile"), "0.00")
            compare(tileValue(screen, "refundsTile"), "0.00")
            verify(item(screen, "productsEmpty").visible)
            verify(!item(screen, "productsCard").visible)
            verify(item(screen, "chartPainter").visible)
            compare(pill(screen, "totalPill"), "Rs 0")
            compare(pill(screen, "peakPill"), "--")
        }

        function test_2_refreshLoadsSummaryProductsAndChartTogether() {
            backend.storeScope("c1", "b1")
            scriptDay(250)
            const screen = openDashboard()
            mouseClick(item(screen, "refreshButton"))
            tryCompare(item(screen, "netSalesText"), "text", "1,100.00", 3000)
            compare(tileValue(screen, "ordersTile"), "12")
            compare(tileValue(screen, "subtotalTile"), "1,000.00")
            compare(tileValue(screen, "discountsTile"), "100.00")
            compare(tileValue(screen, "refundsTile"), "20.00")
            // The chart comes from the same refresh as the net sales.
            tryCompare(findChild(item(screen, "totalPill"), "pillValue"), "text", "Rs 250", 3000)
            tryVerify(() => item(screen, "productsCard").visible, 3000)
            compare(item(screen, "productSold").text, "3 sold")
            compare(item(screen, "productRevenue").text, "1,200.00")
            compare(item(screen, "productProfit").text, "Profit 700.00")

            // F5 reloads all three again.
            scriptDay(400)
            keyClick(Qt.Key_F5)
            tryCompare(findChild(item(screen, "totalPill"), "pillValue"), "text", "Rs 400", 3000)
        }

        function test_3_breakdownSheetListsEverySum() {
            scriptDay(250)
            const screen = openDashboard()
            mouseClick(item(screen, "refreshButton"))
            tryCompare(item(screen, "netSalesText"), "text", "1,100.00", 3000)
            mouseClick(item(screen, "netSalesCard"))
            const sheet = item(screen, "breakdownSheet")
            tryVerify(() => sheet.opened, 3000)
            const expected = [["Subtotal", "1,000.00"], ["GST amount", "160.00"], ["Service charges", "50.00"],
                              ["Discount amount", "100.00"], ["Delivery charges", "0.00"],
                              ["Other charges", "10.00"], ["Total refunds", "20.00"]]
            const repeater = item(sheet.contentItem, "breakdownRows")
            const rows = []
            for (let i = 0; i < repeater.count; ++i) {
                const r = repeater.itemAt(i)
                rows.push([findChild(r, "rowLabel").text, findChild(r, "rowAmount").text])
            }
            compare(rows, expected)
            compare(findChild(item(sheet.contentItem, "netTotalRow"), "rowAmount").text, "1,100.00")
            mouseClick(item(sheet.contentItem, "closeButton"))
            tryVerify(() => !sheet.visible, 3000)
        }

        // The breakdown's rows come anew while the sheet is closed (a refresh,
        // the tick); a resize of the window afterwards lays the sheet out
        // with the rows it has (it once crashed the application).
        function test_3b_closedBreakdownFollowsRefreshesAndResizes() {
            scriptDay(250)
            const screen = openDashboard()
            mouseClick(item(screen, "refreshButton"))
            tryCompare(item(screen, "netSalesText"), "text", "1,100.00", 3000)
            mouseClick(item(screen, "netSalesCard"))
            const sheet = item(screen, "breakdownSheet")
            tryVerify(() => sheet.opened, 3000)
            mouseClick(item(sheet.contentItem, "closeButton"))
            tryVerify(() => !sheet.visible, 3000)
            backend.reply("GET", "/analytics/summary/branch/b1", 200, summaryBody({ subtotal: 500 }))
            mouseClick(item(screen, "refreshButton"))
            tryCompare(item(screen, "netSalesText"), "text", "500.00", 3000)
            for (const width of [700, 1200, 390, 1200]) {
                root.width = width
                waitForRendering(screen)
            }
            mouseClick(item(screen, "netSalesCard"))
            tryVerify(() => sheet.opened, 3000)
            const repeater = item(sheet.contentItem, "breakdownRows")
            compare(findChild(repeater.itemAt(0), "rowAmount").text, "500.00")
            compare(repeater.itemAt(0).width, item(sheet.contentItem, "netTotalRow").width)
            mouseClick(item(sheet.contentItem, "closeButton"))
            tryVerify(() => !sheet.visible, 3000)
        }

        function test_4_failuresReplaceTheirOwnArea() {
            scriptDay(250)
            const screen = openDashboard()
            mouseClick(item(screen, "refreshButton"))
            tryCompare(item(screen, "netSalesText"), "text", "1,100.00", 3000)

            backend.reply("GET", "/analytics/summary/branch/b1", 500, '{"message":"Summary is down"}')
            backend.reply("GET", "/analytics/top-products/branch/b1", 503, '{"message":"Products are down"}')
            backend.loadAfresh() // nothing shown: each failure takes its area
            const summaryError = item(screen, "summaryError")
            tryVerify(() => summaryError.visible, 3000)
            verify(!item(screen, "summaryArea").visible)
            compare(findChild(summaryError, "errorText").text, "ApiException: Summary is down (Status: 500)")
            const productsError = item(screen, "productsError")
            tryVerify(() => productsError.visible, 3000)
            verify(!item(screen, "productsCard").visible)

            // Retry of the summary brings back the figures; the products stay failed.
            scriptDay(250)
            backend.reply("GET", "/analytics/top-products/branch/b1", 503, '{"message":"Products are down"}')
            mouseClick(findChild(summaryError, "retryButton"))
            tryVerify(() => item(screen, "summaryArea").visible, 3000)
            verify(productsError.visible)
            // The sales list of that retry may still move the layout: let it land, then
            // bring the products card into view.
            tryVerify(() => !Dashboard.refreshing, 3000)
            scriptDay(250)
            const page = item(screen, "dashboardPage")
            // Scrolled to the card until the page has settled around it.
            const cardInView = () => {
                const cardTop = productsError.mapToItem(page.contentItem, 0, 0).y
                page.contentY = Math.max(0, Math.min(cardTop, page.contentHeight - page.height))
                return page.mapFromItem(productsError, 0, productsError.height).y <= page.height
            }
            tryVerify(cardInView, 3000)
            // Retry from the keyboard: a click could land where a late layout
            // moved the button from; a busy button would not react at all.
            const retry = findChild(productsError, "retryButton")
            tryVerify(() => retry.enabled, 3000)
            retry.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
            tryVerify(() => item(screen, "productsCard").visible, 3000)

            // A failed sales list only takes the chart.
            backend.reply("GET", "/sales/branch/b1", 500, '{"message":"Sales are down"}')
            backend.loadAfresh()
            tryVerify(() => item(screen, "chartUnavailable").visible, 3000)
            compare(item(screen, "chartUnavailable").text, "Hourly Sales unavailable")
            verify(item(screen, "summaryArea").visible)
            verify(!item(screen, "chartPainter").visible)
        }

        function test_4b_pullRefreshesAllThree() {
            scriptDay(250)
            const screen = openDashboard()
            mouseClick(item(screen, "refreshButton"))
            tryCompare(findChild(item(screen, "totalPill"), "pillValue"), "text", "Rs 250", 3000)
            tryVerify(() => !Dashboard.refreshing, 3000)
            scriptDay(700)
            const page = item(screen, "dashboardPage")
            // A short pull does nothing.
            mouseDrag(page, page.width / 2, 40, 0, 40)
            verify(!Dashboard.refreshing)
            verify(!item(screen, "pullIndicator").visible)
            mouseDrag(page, page.width / 2, 40, 0, 400)
            tryCompare(findChild(item(screen, "totalPill"), "pillValue"), "text", "Rs 700", 3000)
            tryVerify(() => !item(screen, "pullIndicator").visible, 3000)
        }

        function test_5_chipFollowsAutoRefresh() {
            const screen = openDashboard()
            const chip = item(screen, "refreshModeChip")
            compare(item(screen, "refreshModeText").text, "Manual")
            compare(chip.tone, Theme.accent)
            Preferences.setAutoRefresh(true)
            tryCompare(item(screen, "refreshModeText"), "text", "Live")
            compare(chip.tone, Theme.positive)
            Preferences.setAutoRefresh(false)
            tryCompare(item(screen, "refreshModeText"), "text", "Manual")
        }

        function test_6_tileLayout_data() {
            return [
                { tag: "900 wide: one row of four", width: 900, tileWidth: (900 - 36) / 4, height: 92, rows: 1 },
                { tag: "899 wide: two rows of two", width: 899, tileWidth: (899 - 12) / 2, height: 92, rows: 2 },
                { tag: "599 wide: taller tiles", width: 599, tileWidth: (599 - 12) / 2, height: 104, rows: 2 },
            ]
        }

        // The error cards' button reads "Retry" as written, not in capitals.
        function test_7_retryReadsAsWritten() {
            backend.reply("GET", "/analytics/summary/branch/b1", 500, '{"message":"Summary is down"}')
            backend.reply("GET", "/analytics/top-products/branch/b1", 200, '{"data":{"products":[]}}')
            const screen = openDashboard()
            backend.loadAfresh()
            const card = item(screen, "summaryError")
            tryVerify(() => card.visible, 3000)
            const retry = findChild(card, "retryButton")
            let shown = null
            const look = (node) => {
                const children = node.children || []
                for (let i = 0; i < children.length; ++i) {
                    const child = children[i]
                    if (child.text === "Retry" && child.visible)
                        shown = child
                    look(child)
                }
            }
            look(retry.contentItem)
            verify(shown !== null, "a visible text 'Retry'")
            verify(shown.font.capitalization !== Font.AllUppercase)
            tryVerify(() => !Dashboard.refreshing, 3000)
        }

        // A new data range keeps the products on screen while they load again.
        // Best sellers of all time stand in for a range without product
        // sales, and the card says so; the range's own best sellers do not.
        function test_7b_allTimeProductsSaySo() {
            backend.storeScope("c1", "b1")
            scriptDay(250)
            const products = JSON.stringify({ data: { products: [
                { _id: "p3", name: "Old Favourite", quantity: 9, revenue: 300, cost: 100, profit: 200 } ] } })
            backend.replyByWindow("GET", "/analytics/top-products/branch/b1", '{"data":{"products":[]}}', products)
            const screen = openDashboard()
            mouseClick(item(screen, "refreshButton"))
            // The rows are made anew with each list: look for the row each time.
            const firstName = () => findChild(screen, "productName") ? findChild(screen, "productName").text : ""
            tryVerify(() => firstName() === "Old Favourite", 5000, firstName())
            const caption = item(screen, "productsCaption")
            verify(caption.visible)
            compare(caption.text, "All time")

            backend.replyByWindow("GET", "/analytics/top-products/branch/b1", products, products)
            keyClick(Qt.Key_F5)
            tryVerify(() => !caption.visible, 5000)
            compare(firstName(), "Old Favourite")
            settle()
        }

        // Each key figure says what it counts, over the window in force.
        function test_7c_figuresSayWhatTheyCount() {
            backend.storeScope("c1", "b1")
            scriptDay(250)
            const screen = openDashboard()
            const orders = item(screen, "ordersTile")
            verify(/^Sales made in the current business day, from \d+:00 [AP]M\. Refunds are not counted here/
                   .test(orders.tip), orders.tip)
            compare(orders.Accessible.description, orders.tip)
            verify(item(screen, "netSalesCard").tip.indexOf("less discounts and refunds") > 0)
            mouseMove(orders, orders.width / 2, orders.height / 2)
            // The definition first; the period before follows it (tst_dashboard_compare).
            tryVerify(() => orders.ToolTip.toolTip.visible && orders.ToolTip.toolTip.text.split("\n")[0] === orders.tip, 3000)
            Preferences.setPeriodAt(1)
            tryVerify(() => item(screen, "refundsTile").tip === "Money refunded in the last 7 days, taken off the net sales.", 3000,
                      item(screen, "refundsTile").tip)
            Preferences.setPeriodAt(0)
            settle()
        }

        function test_8_productsStayWhileANewRangeLoads() {
            scriptDay(250)
            const screen = openDashboard()
            mouseClick(item(screen, "refreshButton"))
            tryVerify(() => item(screen, "productsCard").visible, 3000)
            tryVerify(() => !Dashboard.refreshing, 3000)
            backend.reply("GET", "/analytics/top-products/branch/b1", 200, JSON.stringify({ data: { products: [
                { _id: "p9", name: "Chai", quantity: 5, revenue: 90, cost: 10, profit: 80 } ] } }), 800)
            Preferences.setPeriodAt(1)
            tryVerify(() => Dashboard.productsLoad.busy, 3000)
            verify(item(screen, "productsCard").visible)
            verify(!item(screen, "productsEmpty").visible)
            compare(item(screen, "productName").text, "Masala Tea")
            tryVerify(() => !Dashboard.productsLoad.busy && Dashboard.products.length === 1, 3000)
            compare(Dashboard.products[0].name, "Chai")
            verify(item(screen, "productsCard").visible)
            Preferences.setPeriodAt(0)
            settle()
        }

        // The live tick (as F5) keeps the chart and its header drawn until the
        // new buckets are in: no spinner in their place every ten seconds.
        function test_8b_chartStaysWhileATickReloads() {
            scriptDay(250)
            const screen = openDashboard()
            mouseClick(item(screen, "refreshButton"))
            tryCompare(findChild(item(screen, "totalPill"), "pillValue"), "text", "Rs 250", 3000)
            settle()
            backend.reply("GET", "/sales/branch/b1", 200, JSON.stringify({ data: { sales: [
                { _id: "s1", created_at: new Date().toISOString(), total: 400 } ] } }), 800)
            const spinner = findChild(screen, "chartLoading")
            const pill = findChild(item(screen, "totalPill"), "pillValue")
            spinnerSpy.target = spinner
            spinnerSpy.clear()
            pillSpy.target = pill
            pillSpy.clear()
            keyClick(Qt.Key_F5)
            tryVerify(() => Dashboard.refreshing, 3000)
            tryCompare(pill, "text", "Rs 400", 3000)
            compare(spinnerSpy.count, 0, "the spinner never showed")
            compare(pillSpy.count, 1, "the header went from one figure straight to the next")
        }

        // Pills centred across the header's line; dividers in outlineVariant.
        function test_9_pillsCentredAndDividerColours() {
            scriptDay(250)
            const screen = createTemporaryObject(screenComponent, root, { width: 1200, height: 900 })
            mouseClick(item(screen, "refreshButton"))
            tryVerify(() => !Dashboard.refreshing && Dashboard.products.length === 2, 3000)
            const header = item(screen, "chartHeader")
            const centre = () => header.mapToItem(screen, 0, header.height / 2).y
            for (const name of ["totalPill", "averagePill", "peakPill"]) {
                const pill = findChild(item(screen, name), "pill")
                const y = () => pill.mapToItem(screen, 0, pill.height / 2).y
                // Laid out once the figures are in; then centred.
                tryVerify(() => Math.abs(y() - centre()) <= 0.5, 3000,
                          name + " centred at " + y() + ", the header at " + centre())
            }
            const dividers = []
            const look = (node) => {
                for (let i = 0; i < node.children.length; ++i) {
                    const child = node.children[i]
                    if (child.objectName === "productDivider" && child.visible)
                        dividers.push(child)
                    look(child)
                }
            }
            look(item(screen, "productsCard"))
            verify(dividers.length > 0)
            for (const d of dividers)
                compare(d.color, Theme.outlineVariant)
            compare(item(item(screen, "breakdownSheet").contentItem, "breakdownDivider").color, Theme.outlineVariant)
        }

        // In the compact shell the last card can be scrolled clear of the
        // floating bottom bar.
        function test_9b_compactPageEndsAboveTheBottomBar() {
            scriptDay(250)
            root.width = 390
            const screen = openDashboard()
            let shell = screen.parent
            while (shell.objectName !== "navigationShell")
                shell = shell.parent
            mouseClick(item(screen, "refreshButton"))
            tryVerify(() => item(screen, "productsCard").visible, 3000)
            tryVerify(() => !Dashboard.refreshing, 3000)
            const page = item(screen, "dashboardPage")
            page.contentY = Math.max(0, page.contentHeight - page.height)
            const card = item(screen, "productsCard")
            const bar = item(shell, "bottomNavBar")
            verify(bar.visible)
            const cardBottom = () => card.mapToItem(shell, 0, card.height).y
            tryVerify(() => page.contentY > 0 && cardBottom() <= bar.y, 3000,
                      cardBottom() + " is under the bar at " + bar.y)
        }

        function test_6_tileLayout(data) {
            const screen = createTemporaryObject(screenComponent, root, { width: data.width + 32, height: 900 })
            const orders = item(screen, "ordersTile")
            const refunds = item(screen, "refundsTile")
            tryCompare(orders, "width", data.tileWidth)
            compare(orders.height, data.height)
            tryCompare(refunds, "y", (data.rows - 1) * (data.height + 12))
            compare(orders.y, 0)
        }
    }
}
