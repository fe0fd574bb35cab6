import QtQuick
import QtTest
import QtQuick.Controls
import Tarnvale.Theme
import Tarnvale.Auth
import Tarnvale.Company
import Tarnvale.Settings
import Tarnvale.Sales
import Tarnvale.Shell
import Tarnvale.Expenses
import Tarnvale.Sessions
import Tarnvale.Dashboard
import Tarnvale.App

// Every screen at the four gallery widths. Saves pictures when
// scripts/screenshots sets a folder; otherwise checks that each renders.
Item {
    id: root
    width: 1440
    height: 900

    Component { id: screensComponent; Screens {} }
    Component { id: splash; Splash {} }
    Component { id: signIn; SignInScreen {} }
    Component { id: signUp; SignUpScreen {} }
    Component { id: shell; NavigationShell {} }
    Component { id: selection; CompanySelectionScreen {} }
    Component { id: settingsScreen; SettingsScreen {} }
    Component { id: expensesScreen; ExpensesScreen {} }
    Component { id: sessionsScreen; SessionsScreen {} }
    Component { id: dashboardScreen; DashboardScreen {} }
    Component { id: salesScreen; SalesScreen {} }
    Component { id: companyScreen; CompanyScreen {} }
    Component {
        id: panelHost
        Item {
            ScopePanel { id: sheet; parent: Overlay.overlay; Component.onCompleted: open() }
        }
    }

    Rectangle {
        id: frame
        width: root.width
        height: root.height
        color: Theme.background
    }

    TestCase {
        name: "ScreensGallery"
        when: windowShown

        readonly property var sizes: [[1440, 900], [900, 900], [899, 900], [390, 800]]

        // Any QML warning while a screen is built or shown fails the gallery.
        function init() { failOnWarning(/.*/) }

        // Each shot at the four widths; `showing` (when given) must become
        // true for the state `prepare` set up, or the shot fails.
        function shoot(component, name, prepare, showing) {
            for (const [w, h] of sizes) {
                root.width = w
                root.height = h
                const screen = createTemporaryObject(component, frame, { width: w, height: h })
                verify(screen !== null, name)
                if (prepare)
                    prepare(screen)
                if (showing)
                    tryVerify(() => showing(screen), 5000, name + " at " + w + " shows what it was set up to")
                wait(screenshotDir.length === 0 ? 50 : component === splash ? 1700 : 400)
                const image = grabImage(frame)
                compare(image.width, w)
                if (screenshotDir.length > 0)
                    image.save(screenshotDir + "/" + name + "-" + w + ".png")
                screen.destroy()
                wait(50)
            }
        }

        readonly property string companies: '[{"id":"c1","name":"Harbour Foods","code":"HJE92MMR"},{"_id":"c2","name":"Northside Bakery","code":""}]'
        readonly property string branches: '[{"id":"b1","name":"Quay Street","companyId":"c1","desktopId":"DT-1001","status":"online"},{"_id":"b2","name":"Market Hall","companyId":{"_id":"c1"},"desktopId":40213,"online":"TRUE"},{"id":"b3","name":"Airport Kiosk","companyId":"c1","desktopStatus":"Disconnected"}]'

        // The sales screen: wide and narrow, filtered to nothing, error, empty, details.
        // The sales answered as given: refreshed in place, or loaded afresh
        // with nothing shown meanwhile.
        function salesLoad(status, body, afresh) {
            backend.reply("GET", "/sales/branch/b1", status, body)
            if (afresh)
                backend.loadAfresh()
            else
                Sales.load.reload()
            tryVerify(() => !Sales.load.busy && Sales.load.status !== LoadState.Loading, 5000)
        }
        function salesGallery() {
            backend.storeScope("c1", "b1")
            const statuses = ["PAID", "UNPAID", "partially_paid", "Cancelled", "pending", "Incomplete"]
            const kinds = ["dine_in", "takeaway", "delivery"]
            const list = []
            for (let i = 0; i < 14; ++i) {
                list.push({ id: i === 3 ? "refund-" + (900 + i) : "INV-" + (2400 + i), serialNumber: i === 5 ? null : 1200 + i,
                            branchId: "b1", total: 120 + i * 37.5, subtotal: 100 + i * 30, gstAmount: 20 + i * 7.5,
                            paymentStatus: statuses[i % 6], paymentMethod: i % 2 ? "Cash" : "Card",
                            orderType: kinds[i % 3], saleStatus: "completed", cashierName: "Mia", itemsCount: 1 + i % 3,
                            createdAt: new Date(Date.now() - (i + 1) * 60000).toISOString(),
                            items: i % 4 === 1 ? [] : [{ name: "Flat white", quantity: 1 + i % 3, unitPrice: 4.5, lineTotal: 4.5 * (1 + i % 3) },
                                                       { name: "Almond croissant", quantity: 1, unitPrice: 5.25, lineTotal: 5.25 }] })
            }
            Sales.load.watch()
            salesLoad(200, JSON.stringify(list))
            shoot(salesScreen, "sales")
            shoot(salesScreen, "sales-details", s => { tryVerify(() => Sales.filteredCount > 0, 3000); s.openDetails(0) }, s => findChild(s, "saleDetails").opened)
            shoot(salesScreen, "sales-filtered-to-nothing", s => { Sales.setSearchText("no such thing") },
                  s => findChild(s, "noMatch").visible)
            Sales.clearAll()
            salesLoad(503, '{"message":"Service unavailable"}')
            shoot(salesScreen, "sales-stale", null, s => findChild(s, "staleNotice").visible && findChild(s, "salesGrid").visible)
            salesLoad(503, '{"message":"Service unavailable"}', true)
            shoot(salesScreen, "sales-error", null, s => findChild(s, "salesError").visible)
            salesLoad(200, "[]")
            shoot(salesScreen, "sales-empty", null,
                  s => findChild(s, "salesEmpty").visible && findChild(s, "salesEmpty").text === "No sales found"
                       && !findChild(s, "salesGrid").visible)
        }

        // The dashboard: every data range, the breakdown sheet, the failures.
        function dashboardLoad() {
            Dashboard.refresh()
            tryVerify(() => !Dashboard.refreshing && !Dashboard.chartLoad.busy, 5000)
        }
        function dashboardGallery() {
            backend.storeScope("c1", "b1")
            const summary = { data: { financials: { subtotal: 48250.5, gst_amount: 7720.08, service_charges: 1250,
                                                    discount_amount: 2130.25, delivery_charges: 450, other_charges: 0,
                                                    total_refund: 980 }, stats: { sales_count: 312 } } }
            const products = { data: { products: [
                { _id: "p1", name: "Flat white", quantity: 142, revenue: 639, cost: 210, profit: 429 },
                { _id: "p2", name: "Almond croissant", quantity: 96.4, revenue: 506.1, cost: 190, profit: 316.1 },
                { _id: "p3", name: "Chicken biryani family pack with raita and salan", quantity: 41, revenue: 12300, cost: 7200, profit: 5100 },
                { _id: "p4", name: "Masala tea", quantity: 220, revenue: 4400, cost: 900, profit: 3500 },
                { _id: "p5", name: "Samosa", quantity: 180, revenue: 2700, cost: 1100, profit: 1600 } ] } }
            const sales = []
            const now = Date.now()
            for (let i = 0; i < 240; ++i)
                sales.push({ id: "s" + i, total: 150 + (i * 37) % 900, createdAt: new Date(now - i * 3.7 * 3600000).toISOString() })
            for (let i = 0; i < 200; ++i)
                sales.push({ id: "o" + i, total: 400 + (i * 53) % 1200, createdAt: new Date(now - (40 + i * 9) * 86400000).toISOString() })
            sales.push({ id: "r1", total: -300, paymentStatus: "refunded", createdAt: new Date(now - 2 * 3600000).toISOString() })
            backend.reply("GET", "/analytics/summary/branch/b1", 200, JSON.stringify(summary))
            backend.reply("GET", "/analytics/top-products/branch/b1", 200, JSON.stringify(products))
            backend.reply("GET", "/sales/branch/b1", 200, JSON.stringify(sales))
            Dashboard.watch()
            // The ranges inside the shell, with the rail's or the bottom bar's room taken.
            App.router.navigate("/dashboard")
            const inShell = s => tryVerify(() => findChild(s, "dashboardPage") !== null, 3000)
            const ranges = ["1-day", "7-days", "1-month", "6-months", "1-year", "5-years"]
            for (let i = 0; i < ranges.length; ++i) {
                Preferences.setPeriodAt(i)
                tryCompare(Preferences.periods[i], "selected", true, 3000)
                dashboardLoad()
                shoot(shell, "dashboard-" + ranges[i], inShell)
            }
            Preferences.setPeriodAt(0)
            tryCompare(Preferences.periods[0], "selected", true, 3000)
            dashboardLoad()
            // The sheet is made once the screen shows.
            shoot(dashboardScreen, "dashboard-breakdown", s => {
                tryVerify(() => findChild(s, "breakdownSheet") !== null, 3000)
                findChild(s, "breakdownSheet").open()
            }, s => findChild(s, "breakdownSheet").opened)
            shoot(shell, "dashboard-products", s => {
                inShell(s)
                const page = findChild(s, "dashboardPage")
                waitForRendering(page)
                page.contentY = Math.max(0, page.contentHeight - page.height)
            }, s => {
                // The products card in full view, its rows named.
                const page = findChild(s, "dashboardPage")
                const card = findChild(s, "productsCard")
                return card !== null && card.visible && findChild(card, "productName") !== null
                       && findChild(card, "productName").text.length > 0
                       && card.mapToItem(page, 0, 0).y >= 0 && card.mapToItem(page, 0, card.height).y <= page.height
            })
            backend.reply("GET", "/analytics/summary/branch/b1", 500, '{"message":"Analytics are being rebuilt"}')
            backend.reply("GET", "/analytics/top-products/branch/b1", 503, '{"message":"Service unavailable"}')
            dashboardLoad()
            // A refresh that fails keeps the figures, marked stale.
            shoot(dashboardScreen, "dashboard-stale", null,
                  s => findChild(s, "staleNotice").visible && findChild(s, "summaryArea").visible
                       && findChild(s, "productsCard").visible)
            // Loaded afresh, each failed card shows its own failure in place of its figures.
            const failed = (s, name, text) => findChild(s, name).visible
                                              && findChild(findChild(s, name), "errorText").text.indexOf(text) >= 0
            backend.loadAfresh()
            shoot(dashboardScreen, "dashboard-errors", null,
                  s => failed(s, "summaryError", "Analytics are being rebuilt") && !findChild(s, "summaryArea").visible
                       && failed(s, "productsError", "Service unavailable") && !findChild(s, "productsCard").visible)
            backend.reply("GET", "/analytics/summary/branch/b1", 200, JSON.stringify(summary))
            backend.reply("GET", "/sales/branch/b1", 500, '{"message":"Sales are down"}')
            backend.loadAfresh()
            shoot(dashboardScreen, "dashboard-chart-unavailable", null,
                  s => findChild(s, "chartUnavailable").visible && !findChild(s, "chartPainter").visible
                       && findChild(s, "summaryArea").visible)
        }

        // The company overview, its sheet (with a rejected name) and its error view.
        function companyGallery() {
            const seen = new Date(Date.now() - 60000).toISOString()
            const twoCompanies = '[{"id":"c1","name":"Harbour Foods","code":"HJE92MMR"},{"id":"c2","name":"Northside Bakery and Deli of the Old Town Market Square","code":""}]'
            backend.reply("GET", "/mobile/companies", 200, twoCompanies)
            backend.reply("GET", "/mobile/branches", 200, '[{"id":"b1","name":"Quay Street","companyId":"c1","desktopId":"DT-1001","lastSeenAt":"' + seen + '"},{"id":"b3","name":"Airport Kiosk","companyId":"c2","desktopStatus":"Disconnected"}]')
            const loaded = s => tryVerify(() => findChild(s, "companyCard1") !== null && !CompanyOverview.loading, 5000)
            shoot(companyScreen, "company", loaded)
            shoot(companyScreen, "company-add-sheet", s => {
                loaded(s)
                s.openCreate()
                const sheet = findChild(s, "addCompanySheet")
                tryVerify(() => sheet.opened, 3000)
                findChild(sheet.contentItem, "companyNameField").text = " E "
                sheet.submit()
            }, s => findChild(findChild(s, "addCompanySheet").contentItem, "companyNameField").errorText.length > 0)
            // A refresh that fails after the companies were shown keeps them, marked stale.
            shoot(companyScreen, "company-stale", s => {
                backend.reply("GET", "/mobile/companies", 200, twoCompanies)
                wait(50) // the screen's first load starts
                tryVerify(() => CompanyOverview.load.status === LoadState.Ready && !CompanyOverview.load.busy, 5000)
                loaded(s)
                backend.reply("GET", "/mobile/companies", 503, '{"message":"Service unavailable"}')
                s.refreshTimer.triggered()
            }, s => findChild(s, "staleNotice").visible && findChild(s, "companyList").visible)
            backend.reply("GET", "/mobile/companies", 503, '{"message":"Service unavailable"}')
            shoot(companyScreen, "company-error", s => tryVerify(() => findChild(s, "errorView").visible, 5000))
        }

        // The expenses screen: lines, plain text, more than three lines, empty, each error.
        function expensesLoad(status, body) {
            backend.reply("GET", "/expenses/branch/b1", status, body)
            // A failure shows its error view only where nothing was shown.
            if (status >= 400)
                backend.loadAfresh()
            else
                Expenses.load.reload()
            tryVerify(() => !Expenses.load.busy && Expenses.load.status !== LoadState.Loading, 5000)
        }
        function expensesGallery() {
            backend.storeScope("c1", "b1")
            const at = minutes => new Date(Date.now() - minutes * 60000).toISOString()
            const list = [
                { expense_by: "Mia", cashier_username: "mia.k", created_at: at(5), total_amount: 86.5,
                  items: JSON.stringify([{ name: "Milk 2L", qty: 3, price: 18 }, { name: "Paper cups (sleeve of 50)", quantity: 2.5, amount: 32.5 }]) },
                { expense_by: "Unknown", cashier_username: "ali", created_at: at(40), total_amount: 1250,
                  items: "Window cleaning for the shop front and the back office, invoice to follow next week from the contractor" },
                { expense_by: "Omar", cashier_username: "omar", created_at: at(90), total_amount: 412.75,
                  items: [{ name: "Flour 25kg" , quantity: 2, amount: 180 }, { name: "Sugar", amount: 60 }, { name: "Eggs (tray)", quantity: 4 },
                          { name: "Butter", amount: 95 }, { name: "Yeast", amount: 12.75 }] },
                { expense_by: "Unknown", cashier_username: "Unknown", created_at: at(200), total_amount: 20 },
            ]
            Expenses.load.watch()
            expensesLoad(200, JSON.stringify(list))
            shoot(expensesScreen, "expenses")
            expensesLoad(200, "[]")
            shoot(expensesScreen, "expenses-empty", null, s => findChild(s, "expensesEmpty").visible)
            expensesLoad(403, '{"message":"Forbidden"}')
            shoot(expensesScreen, "expenses-error-403", null,
                  s => findChild(s, "expensesErrorText").text === "Access denied for this branch")
            expensesLoad(404, '{"message":"Not found"}')
            shoot(expensesScreen, "expenses-error-404", null,
                  s => findChild(s, "expensesErrorText").text === "Branch not found")
            expensesLoad(500, '{"message":"Database offline"}')
            shoot(expensesScreen, "expenses-error-other", null, s => findChild(s, "expensesError").visible)
        }

        // The sessions screen: grid and column (the gallery widths), empty, error, the summary sheet.
        function sessionsLoad(status, body) {
            backend.reply("GET", "/shifts/branch/b1", status, body)
            if (status >= 400)
                backend.loadAfresh() // the error view: nothing was shown
            else
                Sessions.load.refreshAndWait()
            tryVerify(() => !Sessions.load.busy && Sessions.load.status !== LoadState.Loading, 5000)
        }
        function sessionsGallery() {
            backend.storeScope("c1", "b1")
            const at = minutes => new Date(Date.now() - minutes * 60000).toISOString()
            const list = [
                { id: "g1", branchName: "Quay Street", cashierName: "Mia", openedAt: at(185), status: "open" },
                { id: "g2", branchName: "Quay Street", cashierName: "Omar", openedAt: at(600), closedAt: at(241), totalSales: 4820.5, ordersCount: 61 },
                { id: "g3", branchId: "b7", openedAt: at(70), closedAt: at(11) },
                { id: "g4", branchName: "Quay Street", cashierName: "Ali", closedAt: at(20) },
            ]
            backend.reply("GET", "/shifts/branch/b1/g2/summary", 200, JSON.stringify({
                financials: { subtotal: 4500, sales_total: 4900, gst_amount: 405, service_charges: 60, discount_amount: 64.5, total_refund: 80 },
                stats: { total_transactions: 64, sale_count: 61, refund_count: 3 },
                by_payment_method: [{ payment_method: "card", count: 40, total: 3400 }, { payment_method: "cash", count: 21, total: 1420.5 }],
                customers: { credit: 120, debit: 40, payment: 60, opening_balance: 300, total: 320 },
                suppliers: { purchase: 800, payment: 500, returns: 20, opening_balance: 1000, total: 1280 },
                wages: { total_paid: 450, payment_count: 3 }, expenses: { total: 86.5, expense_count: 2 },
                openingCash: 500, expectedCash: 1920.5, closingCash: 1870.5 }))
            Sessions.load.watch()
            sessionsLoad(200, JSON.stringify(list))
            shoot(sessionsScreen, "sessions")
            shoot(sessionsScreen, "sessions-summary", s => { waitForRendering(s); s.openSummary(2) },
                  s => s.sheet !== null && s.sheet.opened)
            shoot(sessionsScreen, "sessions-summary-scrolled", s => {
                waitForRendering(s); s.openSummary(2); tryVerify(() => s.sheet.opened, 3000); s.sheet.fraction = 0.92; s.sheet.flickable.contentY = 700 })
            shoot(sessionsScreen, "sessions-summary-error", s => { waitForRendering(s); s.openSummary(1) },
                  s => s.sheet !== null && s.sheet.opened)
            // Two shifts that opened before the window: left out, and said so.
            sessionsLoad(200, JSON.stringify(list.concat([{ id: "g5", openedAt: "2000-01-03T09:00:00.000Z" },
                                                          { id: "g6", openedAt: "2000-01-04T09:00:00.000Z" }])))
            shoot(sessionsScreen, "sessions-left-out", null, s => findChild(s, "leftOutText") !== null
                                                              && findChild(s, "leftOutText").visible)
            sessionsLoad(500, '{"message":"Database offline"}')
            shoot(sessionsScreen, "sessions-error", null, s => findChild(s, "sessionsError").visible)
            sessionsLoad(200, "[]")
            shoot(sessionsScreen, "sessions-empty", null, s => findChild(s, "sessionsEmpty").visible)
        }

        // Every location of the route table shows its own screen, never the
        // unknown-route screen or a placeholder.
        function test_everyRouteShowsItsScreen() {
            const screens = createTemporaryObject(screensComponent, frame, { width: 1440, height: 900 })
            const top = { "/splash": "splashScreen", "/login": "signInScreen", "/signup": "signUpScreen",
                          "/company-selection": "companySelectionScreen" }
            for (const location in top) {
                App.router.navigate(location)
                tryVerify(() => screens.currentItem && screens.currentItem.objectName === top[location], 3000, location)
            }
            const inShell = ["dashboardScreen", "salesScreen", "expensesScreen", "sessionsScreen", "companyScreen", "settingsScreen"]
            for (let i = 0; i < inShell.length; ++i) {
                const location = App.router.destinations[i].route
                App.router.navigate(location)
                tryVerify(() => screens.currentItem && findChild(screens.currentItem, inShell[i]) !== null, 3000, location)
                verify(findChild(screens.currentItem, inShell[i]).visible, location)
            }
            App.router.navigate("/nowhere")
            tryVerify(() => screens.currentItem && screens.currentItem.objectName === "errorScreen", 3000)
            App.router.navigate("/login")
        }

        function test_gallery() {
            backend.reply("GET", "/mobile/companies", 200, companies)
            backend.reply("GET", "/mobile/branches", 200, branches)
            App.router.navigate("/login")
            shoot(splash, "splash")
            shoot(signIn, "sign-in")
            shoot(signIn, "sign-in-errors", s => {
                findChild(s, "emailField").text = "owner.example.com"
                mouseClick(findChild(s, "loginButton"))
            }, s => findChild(s, "emailField").errorText === "Please enter a valid email"
                    && findChild(s, "passwordField").errorText === "Please enter your password")
            shoot(signUp, "sign-up")
            App.router.navigate("/dashboard")
            shoot(shell, "shell")
            // Collapsed, the rail is 84 px wide and offers to expand; where
            // the window is too narrow for a rail the bottom bar shows instead.
            shoot(shell, "shell-collapsed", s => { s.collapsed = true }, s => {
                const rail = findChild(s, "sideRail")
                return rail.visible ? rail.width === 84 && findChild(rail, "expandButton").visible
                                      && !findChild(rail, "collapseButton").visible
                                    : findChild(s, "bottomNavBar").visible
            })
            shoot(selection, "company-selection", s => { Scope.clearCompany() }, s => {
                const name = i => findChild(s, "company" + i) ? findChild(findChild(s, "company" + i), "companyName").text : ""
                return findChild(s, "companyList").visible && !findChild(s, "branchList").visible
                       && name(0) === "Harbour Foods" && name(1) === "Northside Bakery"
            })
            shoot(selection, "branch-selection", s => { tryVerify(() => Scope.hasCompanies && !Scope.loading, 3000); Scope.selectCompanyAt(0) },
                  s => Scope.hasCompany && !Scope.loading && findChild(s, "branchList").visible)
            shoot(panelHost, "scope-panel", null, s => {
                const panel = findChild(s, "scopePanel")
                return panel.opened && findChild(panel.contentItem, "companyRow0") !== null
                       && findChild(panel.contentItem, "companyRow1") !== null
            })
            shoot(settingsScreen, "settings")
            shoot(settingsScreen, "settings-notifications", s => {
                const field = findChild(s, "refundAlertField")
                field.forceActiveFocus() // scrolled into view
                field.text = "12,34"
                field.accepted()
            }, s => findChild(s, "refundAlert").problem.length > 0)
            shoot(settingsScreen, "settings-data-range", s => { findChild(s, "dataRange").open() },
                  s => findChild(s, "dataRange").opened)
            shoot(settingsScreen, "settings-hour-picker", s => { findChild(s, "hourPicker").open() },
                  s => findChild(s, "hourPicker").opened)
            shoot(settingsScreen, "settings-profile-editor", s => { findChild(s, "profileEditor").open() },
                  s => findChild(s, "profileEditor").opened)
            App.router.switchBranch(1)
            shoot(shell, "shell-sales", s => { s.railTitle = "Harbour Foods"; s.railSubtitle = "All branches" })
            salesGallery()
            dashboardGallery()
            companyGallery()
            expensesGallery()
            sessionsGallery()
        }
    }
}
