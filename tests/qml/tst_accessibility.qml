import QtQuick
import QtTest
import QtQuick.Controls
import Tarnvale.Theme
import Tarnvale.App
import Tarnvale.Company
import Tarnvale.Settings
import Tarnvale.Dashboard
import Tarnvale.Sales
import Tarnvale.Expenses
import Tarnvale.Sessions

// Every screen as an assistive tool and a keyboard user meet it: through
// the router, wide and narrow, with figures loaded. The tree is read
// through Qt's accessibility interfaces; Tab is pressed as a user would.
Item {
    id: root
    width: 1440
    height: 900

    Component { id: screensComponent; Screens {} }

    TestCase {
        name: "Accessibility"
        when: windowShown

        readonly property var destinations: [
            { route: "/dashboard", screen: "dashboardScreen" },
            { route: "/sales", screen: "salesScreen" },
            { route: "/expenses", screen: "expensesScreen" },
            { route: "/sessions", screen: "sessionsScreen" },
            { route: "/company", screen: "companyScreen" },
            { route: "/settings", screen: "settingsScreen" },
        ]

        // The figures of the home screen, as the service answers them.
        function figures() {
            backend.reply("GET", "/analytics/summary/branch/b1", 200, JSON.stringify({ data: {
                financials: { subtotal: 48250.5, gst_amount: 7720.08, service_charges: 1250, discount_amount: 2130.25,
                              delivery_charges: 450, other_charges: 0, total_refund: 980 }, stats: { sales_count: 312 } } }))
            backend.reply("GET", "/analytics/top-products/branch/b1", 200, JSON.stringify({ data: { products: [
                { _id: "p1", name: "Flat white", quantity: 142, revenue: 639, cost: 210, profit: 429 },
                { _id: "p2", name: "Almond croissant", quantity: 96, revenue: 506.1, cost: 190, profit: 316.1 } ] } }))
        }

        function initTestCase() {
            backend.activateAccessibility()
            const at = minutes => new Date(Date.now() - minutes * 60000).toISOString()
            backend.reply("GET", "/mobile/companies", 200, '[{"id":"c1","name":"Harbour Foods","code":"HJE92MMR"},{"id":"c2","name":"Northside Bakery","code":""}]')
            backend.reply("GET", "/mobile/branches", 200, '[{"id":"b1","name":"Quay Street","companyId":"c1","desktopId":"DT-1001","lastSeenAt":"' + at(1) + '"},{"id":"b2","name":"Market Hall","companyId":"c1"}]')
            figures()
            const sales = []
            for (let i = 0; i < 30; ++i)
                sales.push({ id: "INV-" + (2400 + i), serialNumber: 1200 + i, branchId: "b1", total: 120 + i * 37.5,
                             subtotal: 100 + i * 30, paymentStatus: "PAID", paymentMethod: i % 2 ? "Cash" : "Card",
                             orderType: "dine_in", cashierName: "Mia", createdAt: at(i * 7 + 1),
                             items: [{ name: "Flat white", quantity: 2, unitPrice: 4.5, lineTotal: 9 }] })
            backend.reply("GET", "/sales/branch/b1", 200, JSON.stringify(sales))
            backend.reply("GET", "/expenses/branch/b1", 200, JSON.stringify([
                { expense_by: "Mia", cashier_username: "mia.k", created_at: at(5), total_amount: 86.5,
                  items: [{ name: "Milk 2L", qty: 3, price: 18 }, { name: "Cups", quantity: 2, amount: 32.5 }] },
                { expense_by: "Omar", cashier_username: "omar", created_at: at(90), total_amount: 412.75, items: "Window cleaning" } ]))
            backend.reply("GET", "/shifts/branch/b1", 200, JSON.stringify([
                { id: "g1", branchName: "Quay Street", cashierName: "Mia", openedAt: at(185), status: "open" },
                { id: "g2", branchName: "Quay Street", cashierName: "Omar", openedAt: at(600), closedAt: at(241), totalSales: 4820.5, ordersCount: 61 } ]))
            backend.reply("GET", "/shifts/branch/b1/g2/summary", 200, JSON.stringify({
                financials: { subtotal: 4500, sales_total: 4900 }, stats: { total_transactions: 64 },
                openingCash: 500, expectedCash: 1920.5, closingCash: 1870.5 }))
            backend.storeScope("c1", "b1")
        }

        function shownScreen(screens, name) {
            tryVerify(() => screens.currentItem && findChild(screens.currentItem, name) !== null
                            && findChild(screens.currentItem, name).visible, 5000, name)
            return findChild(screens.currentItem, name)
        }

        // Waits until what a screen loads is in (no spinner of its own left).
        function loaded(name) {
            switch (name) {
            case "dashboardScreen": tryVerify(() => !Dashboard.refreshing && Dashboard.products.length > 0
                                                    && [Dashboard.summaryLoad, Dashboard.chartLoad, Dashboard.productsLoad].every(
                                                           l => !l.busy && l.status !== LoadState.Loading), 5000); break
            case "salesScreen": tryVerify(() => !Sales.load.busy && Sales.load.status === LoadState.Ready, 5000); break
            case "expensesScreen": tryVerify(() => !Expenses.load.busy && Expenses.load.status === LoadState.Ready, 5000); break
            case "sessionsScreen": tryVerify(() => !Sessions.load.busy && Sessions.load.status === LoadState.Ready, 5000); break
            case "companyScreen": tryVerify(() => !CompanyOverview.loading, 5000); break
            }
            wait(50)
        }

        function audit(scope, what) {
            const problems = backend.accessibilityProblems(scope)
            compare(problems.join("\n"), "", what)
        }

        function test_everyScreen_data() {
            return [ { tag: "wide", width: 1440, height: 900 }, { tag: "narrow", width: 390, height: 800 } ]
        }

        // Every action named and reached by Tab, on every screen.
        function test_everyScreen(data) {
            root.width = data.width
            root.height = data.height
            const screens = createTemporaryObject(screensComponent, root, { width: data.width, height: data.height })
            for (const top of [["/login", "signInScreen"], ["/signup", "signUpScreen"],
                               ["/company-selection", "companySelectionScreen"]]) {
                App.router.navigate(top[0])
                tryVerify(() => screens.currentItem && screens.currentItem.objectName === top[1], 3000, top[0])
                wait(50)
                audit(screens, top[0])
            }
            // The branch step of the company selection.
            tryVerify(() => Scope.hasCompanies && !Scope.loading, 3000)
            Scope.selectCompanyAt(0)
            tryVerify(() => Scope.hasCompany && !Scope.loading && findChild(screens.currentItem, "branchList").visible, 3000)
            audit(screens, "/company-selection, branches")
            Scope.selectBranchAt(0) // the scope the other screens load
            tryVerify(() => Scope.complete && !Scope.loading, 3000)
            for (const d of destinations) {
                App.router.navigate(d.route)
                shownScreen(screens, d.screen)
                loaded(d.screen)
                audit(screens, d.route)
            }
            root.width = 1440
            root.height = 900
        }

        // Figures are read as their label and value together.
        function test_figuresReadAsLabelAndValue() {
            const screens = createTemporaryObject(screensComponent, root, { width: 1440, height: 900 })
            App.router.navigate("/dashboard")
            const screen = shownScreen(screens, "dashboardScreen")
            loaded("dashboardScreen")
            const names = backend.accessibleNodes(screen)
            for (const wanted of [/^Button: Net sales, [0-9][0-9,]*\.[0-9][0-9] /, /^Pane: Orders, 312 /, /^Pane: Refunds, 980\.00 /,
                                  /^StaticText: Flat white, 142 sold, revenue 639\.00/])
                verify(names.some(n => wanted.test(n)), wanted + " in\n" + names.join("\n"))
        }

        // Tab goes in reading order: the navigation, the top bar, then the
        // page from top to bottom; Shift+Tab goes back the same way.
        function test_readingOrder() {
            const screens = createTemporaryObject(screensComponent, root, { width: 1440, height: 900 })
            App.router.navigate("/dashboard")
            const screen = shownScreen(screens, "dashboardScreen")
            loaded("dashboardScreen")
            const net = findChild(findChild(screen, "netSalesCard"), "cardFace")
            findChild(screens, "collapseButton").forceActiveFocus(Qt.TabFocusReason)
            const chain = backend.tabChain(screens)
            const at = item => chain.indexOf(item)
            const order = [findChild(screens, "railItem0"), findChild(screens, "railItem5"),
                           findChild(screen, "refreshButton"), net]
            for (let i = 0; i < order.length; ++i)
                verify(at(order[i]) >= 0 && (i === 0 || at(order[i]) > at(order[i - 1])),
                       order[i].objectName + " in reading order")
            const back = backend.tabChain(screens, true)
            verify(back.indexOf(net) >= 0 && back.indexOf(findChild(screen, "refreshButton")) > back.indexOf(net),
                   "Shift+Tab goes back up")
        }

        // The sales are one stop of Tab; the arrows go from card to card,
        // Enter opens one, and Esc gives the focus back to it.
        function test_salesCardsFromTheKeyboard() {
            const screens = createTemporaryObject(screensComponent, root, { width: 1440, height: 900 })
            App.router.navigate("/sales")
            const screen = shownScreen(screens, "salesScreen")
            loaded("salesScreen")
            const chain = backend.tabChain(screens)
            const cards = chain.filter(i => i.objectName === "cardFace")
            compare(cards.length, 1, "one card is a stop of Tab")
            const grid = findChild(screen, "salesGrid")
            const cell = i => grid.itemAtIndex(i)
            compare(cards[0], cell(0).keyTarget, "the first card in view")
            cards[0].forceActiveFocus(Qt.TabFocusReason)
            verify(cards[0].activeFocus, "the card has the focus")
            keyClick(Qt.Key_Right)
            verify(cell(1).keyTarget.activeFocus, "Right goes to the next card")
            keyClick(Qt.Key_Down)
            verify(cell(1 + grid.columns).keyTarget.activeFocus, "Down goes a row down")
            keyClick(Qt.Key_End)
            tryVerify(() => cell(29) && cell(29).keyTarget.activeFocus, 3000, "End goes to the last card")
            keyClick(Qt.Key_Home)
            tryVerify(() => cell(0) && cell(0).keyTarget.activeFocus, 3000, "Home goes to the first")
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Right)
            const fifth = cell(3).keyTarget
            verify(fifth.activeFocus)
            compare(backend.tabChain(screens).filter(i => i.objectName === "cardFace")[0], fifth,
                    "Tab comes back to the card last visited")
            fifth.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            const details = screen.detailsSheet
            tryVerify(() => details.opened, 3000, "Enter opens the sale")
            verify(details.sale.totalText.indexOf("232.50") >= 0, "the fourth sale: " + details.sale.totalText)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !details.visible, 3000)
            tryVerify(() => fifth.activeFocus, 3000, "the focus is back on the card")
        }

        // Two failed areas have two Retry buttons, each named for what it
        // loads again; a Retry pressed from the keyboard keeps the keyboard
        // through its load.
        function test_failuresFromTheKeyboard() {
            backend.reply("GET", "/analytics/summary/branch/b1", 500, '{"message":"Analytics are being rebuilt"}', 200)
            backend.reply("GET", "/analytics/top-products/branch/b1", 503, '{"message":"Service unavailable"}', 200)
            const screens = createTemporaryObject(screensComponent, root, { width: 1440, height: 900 })
            App.router.navigate("/dashboard")
            const screen = shownScreen(screens, "dashboardScreen")
            backend.loadAfresh()
            tryVerify(() => findChild(screen, "summaryError").visible && findChild(screen, "productsError").visible, 5000)
            tryVerify(() => [Dashboard.summaryLoad, Dashboard.chartLoad, Dashboard.productsLoad].every(l => !l.busy), 5000)
            wait(50)
            audit(screens, "the dashboard's failures")
            const names = backend.accessibleNodes(screen)
            for (const wanted of ["Button: Retry the figures", "Button: Retry top products"])
                verify(names.some(n => n.indexOf(wanted) === 0), wanted + " in\n" + names.join("\n"))
            const retry = findChild(findChild(screen, "productsError"), "retryButton")
            retry.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
            tryVerify(() => !retry.enabled, 3000, "the retry runs")
            tryVerify(() => retry.enabled, 5000, "the retry ends")
            tryVerify(() => retry.activeFocus, 3000, "the keyboard is still on Retry")
            figures() // the figures again for the other tests
            Dashboard.refresh()
            tryVerify(() => !findChild(screen, "summaryError").visible, 5000)
        }

        // A sheet opened from the keyboard is walked like a screen, closes
        // with Esc, and gives the focus back to what opened it.
        function test_sheetsFromTheKeyboard_data() {
            return [
                { tag: "data range", route: "/settings", opener: "dataRangeRow", sheet: "dataRange" },
                { tag: "start hour", route: "/settings", opener: "businessDayRow", sheet: "hourPicker" },
                { tag: "profile", route: "/settings", opener: "editProfileButton", sheet: "profileEditor" },
                { tag: "scope", route: "/settings", opener: "scopeRow", sheet: "scopePanel" },
                { tag: "net sales", route: "/dashboard", opener: "netSalesCard", face: true, sheet: "breakdownSheet" },
                { tag: "add company", route: "/company", opener: "createCompanyButton", sheet: "addCompanySheet" },
                { tag: "shift summary", route: "/sessions", opener: "sessionCard", face: true, sheet: "" },
                { tag: "sale details", route: "/sales", opener: "saleCard", face: true, sheet: "saleDetails" },
            ]
        }
        function test_sheetsFromTheKeyboard(data) {
            const screens = createTemporaryObject(screensComponent, root, { width: 1440, height: 900 })
            App.router.navigate(data.route)
            const name = destinations.find(d => d.route === data.route).screen
            const screen = shownScreen(screens, name)
            loaded(name)
            tryVerify(() => findChild(screen, data.opener) !== null, 3000, data.opener)
            const opener = data.face ? findChild(findChild(screen, data.opener), "cardFace") : findChild(screen, data.opener)
            verify(opener !== null, data.opener)
            const chain = backend.tabChain(screens)
            verify(chain.indexOf(opener) >= 0, data.opener + " is reached by Tab")
            opener.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
            // The shift summary is made when asked for.
            const sheet = data.sheet.length > 0 ? findChild(screen, data.sheet) : screen.sheet
            verify(sheet !== null, data.tag)
            tryVerify(() => sheet.opened, 3000, data.sheet + " opens on Space")
            audit(sheet.contentItem.parent, data.sheet)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !sheet.visible, 3000, data.sheet + " closes on Esc")
            tryVerify(() => opener.activeFocus, 3000, "the focus is back on " + data.opener)
        }
    }
}
