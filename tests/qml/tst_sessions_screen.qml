import QtQuick
import QtTest
import Tarnvale.Theme
import Tarnvale.Shell
import Tarnvale.Sessions
import Tarnvale.Company
import Tarnvale.Settings

// The sessions screen and the summary sheet through the shell and the
// router, over a scripted service.
Item {
    id: root
    width: 1200
    height: 900

    Component { id: shellComponent; NavigationShell { width: root.width; height: root.height } }

    TestCase {
        name: "SessionsScreen"
        when: windowShown

        readonly property string path: "/shifts/branch/b1"

        function item(parent, name) {
            tryVerify(() => findChild(parent, name) !== null, 3000, name)
            return findChild(parent, name)
        }
        function ago(minutes) { return new Date(Date.now() - minutes * 60000).toISOString() }
        function shift(fields) {
            return Object.assign({ id: "s" + Math.floor(Math.random() * 1e9), branchName: "Quay Street",
                                   cashierName: "ali", openedAt: ago(120), closedAt: ago(30) }, fields)
        }
        function summaryPath(id) { return path + "/" + id + "/summary" }
        function openWith(list, status) {
            backend.reply("GET", path, status === undefined ? 200 : status, JSON.stringify(list))
            const shell = createTemporaryObject(shellComponent, root)
            App.router.navigate("/sessions")
            const screen = item(shell, "sessionsScreen")
            Sessions.load.refreshAndWait()
            tryVerify(() => !Sessions.load.busy && Sessions.load.status !== LoadState.Loading, 5000)
            return screen
        }
        function counter(screen, name) { return findChild(item(screen, name), "counterValue").text }
        function firstCard(screen) {
            tryVerify(() => findChild(screen, "sessionCard") !== null, 3000)
            return findChild(screen, "sessionCard")
        }
        function metric(card, name) { return findChild(findChild(card, name), "metricValue").text }
        // What the sheet shows, read off the items on screen: the section
        // titles top to bottom, and under "title/label" each row's value
        // text and the colour it is drawn in.
        function shownSummary(sheet) {
            const column = item(sheet.contentItem, "summarySections")
            verify(column.visible, "the sections are shown")
            const sections = []
            for (let i = 0; i < column.children.length; ++i) {
                const child = column.children[i]
                if (child.objectName.startsWith("summarySection") && child.visible)
                    sections.push(child)
            }
            sections.sort((a, b) => a.y - b.y)
            const titles = [], rows = {}
            for (const section of sections) {
                const title = findChild(section, "sectionTitle").text
                titles.push(title)
                for (let j = 0; j < section.children.length; ++j) {
                    const row = section.children[j]
                    if (row.objectName !== "summaryRow" || !row.visible)
                        continue
                    const value = findChild(row, "summaryValue")
                    rows[title + "/" + findChild(row, "summaryLabel").text] = { value: value.text, colour: String(value.color) }
                }
            }
            return { titles: titles, rows: rows }
        }
        function openSheet(screen) {
            mouseClick(firstCard(screen))
            tryVerify(() => screen.sheet !== null && screen.sheet.opened, 3000)
            return screen.sheet
        }

        function initTestCase() { backend.storeScope("c1", "b1") }
        function init() { root.width = 1200 }

        function test_counters_data() {
            return [
                { tag: "mixed", list: [shift({ closedAt: null, status: "open" }),
                                       shift({ totalSales: 250, ordersCount: 3 })],
                  open: "1", sessions: "2", orders: "3", sales: "250.00" },
                { tag: "no totals", list: [shift({}), shift({ status: "closed" })],
                  open: "0", sessions: "2", orders: "--", sales: "--" },
            ]
        }
        function test_counters(data) {
            const screen = openWith(data.list)
            compare(counter(screen, "openCounter"), data.open)
            compare(counter(screen, "sessionsCounter"), data.sessions)
            compare(counter(screen, "ordersCounter"), data.orders)
            compare(counter(screen, "salesCounter"), data.sales)
        }

        // Shifts the service sends that opened before the window are left
        // out of the counters and cards; one line under the header says how
        // many, and where their sales count, only when there are some.
        function test_shiftsLeftOutForOpeningBeforeTheWindow_data() {
            const before = "2000-01-03T09:00:00.000Z"
            const one = "1 shift that opened before this window is left out; its sales count on Home."
            const two = "2 shifts that opened before this window are left out; their sales count on Home."
            return [
                { tag: "none", list: [shift({}), shift({})], sessions: "2", line: "" },
                { tag: "one", list: [shift({}), shift({ openedAt: before })], sessions: "1", line: one },
                { tag: "two", list: [shift({ openedAt: before }), shift({}), shift({ openedAt: before })],
                  sessions: "1", line: two },
                { tag: "all of them", list: [shift({ openedAt: before }), shift({ openedAt: before })],
                  sessions: "", line: two },
            ]
        }
        function test_shiftsLeftOutForOpeningBeforeTheWindow(data) {
            const screen = openWith(data.list)
            if (data.sessions.length === 0) {
                // Nothing listed: the empty view says it under its own text.
                tryVerify(() => item(screen, "sessionsEmpty").visible, 3000)
                compare(item(screen, "sessionsEmptyText").text,
                        "No sessions found for the selected branch\n\n" + data.line)
                return
            }
            tryCompare(findChild(item(screen, "sessionsCounter"), "counterValue"), "text", data.sessions, 3000)
            const line = item(screen, "leftOutText")
            compare(line.visible, data.line.length > 0)
            compare(line.text, data.line)
            if (line.visible) {
                // Under the counters, inside the header.
                const counters = item(screen, "openCounter")
                verify(line.mapToItem(screen, 0, 0).y >= counters.mapToItem(screen, 0, counters.height).y)
            }
        }

        function test_card_data() {
            return [
                { tag: "59 minutes", fields: { openedAt: ago(89), closedAt: ago(30) }, duration: "59m" },
                { tag: "61 minutes", fields: { openedAt: ago(91), closedAt: ago(30) }, duration: "1h 1m" },
                { tag: "no start", fields: { openedAt: null }, duration: "--", start: "Start time unavailable" },
                { tag: "start after end", fields: { openedAt: ago(10), closedAt: ago(30) }, duration: "--" },
                { tag: "no branch name", fields: { branchName: null, branchId: "b7", cashierName: null },
                  title: "Branch b7", cashier: "Unassigned cashier" },
                { tag: "open", fields: { closedAt: null, status: "active" }, status: "Open" },
                { tag: "totals", fields: { totalSales: 1234.5, ordersCount: 7 }, sales: "1,234.50", orders: "7" },
            ]
        }
        function test_card(data) {
            const screen = openWith([shift(data.fields)])
            const card = firstCard(screen)
            compare(findChild(card, "sessionTitle").text, data.title || "Quay Street")
            compare(findChild(card, "sessionCashier").text, data.cashier || "ali")
            compare(findChild(card, "statusText").text, data.status || "Closed")
            compare(metric(card, "salesMetric"), data.sales || "--")
            compare(metric(card, "ordersMetric"), data.orders || "--")
            if (data.duration)
                compare(metric(card, "durationMetric"), data.duration)
            const start = findChild(card, "startText").text
            if (data.start)
                compare(start, data.start)
            else
                verify(/^[A-Z][a-z]{2} \d\d, \d{4} \d\d:\d\d [AP]M$/.test(start), start)
        }

        // The body, not the window, decides: the expanded rail takes 278 px.
        function test_gridFollowsTheBodyWidth_data() {
            return [{ tag: "1178", width: 1178, grid: true }, { tag: "1000", width: 1000, grid: false }]
        }
        function test_gridFollowsTheBodyWidth(data) {
            root.width = data.width
            const screen = openWith([shift({}), shift({}), shift({})])
            compare(screen.width, data.width - 278)
            tryVerify(() => findChild(screen, data.grid ? "sessionsGrid" : "sessionsColumn") !== null, 3000)
            verify(findChild(screen, data.grid ? "sessionsColumn" : "sessionsGrid") === null)
            if (data.grid) {
                const card = firstCard(screen)
                compare(card.height, 158)
                compare(card.width, 428) // two columns of a 900 px body, 16 px margins, a 12 px gap
            }
        }

        // Four counters from a header of 720 px, else two; shorter tiles from
        // 600 px. The header is the body less 16 px each side, the tiles 12 px
        // apart: 890 px wide beside the rail (four of 213.5), 668 px (two of
        // 328), 358 px on a phone (two of 173).
        function test_counterLayout_data() {
            return [
                { tag: "wide", width: 1200, tileWidth: 213.5, height: 92 },
                { tag: "compact", width: 700, tileWidth: 328, height: 92 },
                { tag: "phone", width: 390, tileWidth: 173, height: 104 },
            ]
        }
        function test_counterLayout(data) {
            root.width = data.width
            const screen = openWith([shift({})])
            const tile = item(screen, "openCounter")
            tryCompare(tile, "width", data.tileWidth)
            compare(tile.height, data.height)
        }

        function test_emptyAndError() {
            let screen = openWith([])
            verify(item(screen, "sessionsEmpty").visible)
            // Only the glyph is muted.
            verify(!Qt.colorEqual(item(screen, "sessionsEmptyText").color, Theme.mutedText))
            backend.reply("GET", path, 500, JSON.stringify({ message: "Database offline" }))
            backend.loadAfresh()
            tryVerify(() => item(screen, "sessionsError").visible, 5000)
            verify(item(screen, "sessionsErrorText").text.indexOf("Database offline") >= 0)
            verify(item(screen, "sessionsErrorText").text.indexOf("500") >= 0)
            backend.reply("GET", path, 200, JSON.stringify([shift({})]))
            mouseClick(item(screen, "retryButton"))
            tryCompare(findChild(item(screen, "sessionsCounter"), "counterValue"), "text", "1", 5000)
        }

        // A long list asks for the newest shifts' summaries with the list;
        // an older shift's summary is asked for when its card is shown.
        function test_olderShiftsAskWhenTheirCardsShow() {
            const list = []
            for (let i = 0; i < 130; ++i)
                list.push(shift({ id: "old" + i, openedAt: ago(200 + i), closedAt: ago(100),
                                  cashierName: i === 129 ? "oldest" : "ali" }))
            backend.reply("GET", summaryPath("old129"), 200,
                          JSON.stringify({ data: { sales: { net_sales: 77, sale_count: 2 } } }))
            const screen = openWith(list)
            // Opening the screen may have begun a load that the refresh
            // replaced, asking for a newest shift twice.
            verify(backend.requestsTo(summaryPath("old0")) >= 1)
            verify(backend.requestsTo(summaryPath("old99")) >= 1)
            compare(backend.requestsTo(summaryPath("old100")), 0)
            compare(backend.requestsTo(summaryPath("old129")), 0)

            const grid = item(screen, "sessionsGrid")
            grid.positionViewAtEnd()
            tryVerify(() => backend.requestsTo(summaryPath("old129")) === 1, 5000)
            const oldest = () => {
                const cells = grid.contentItem.children
                for (let i = 0; i < cells.length; ++i) {
                    const card = findChild(cells[i], "sessionCard")
                    if (card && findChild(card, "sessionCashier").text === "oldest")
                        return card
                }
                return null
            }
            tryVerify(() => oldest() !== null && metric(oldest(), "salesMetric") === "77.00", 5000)
            compare(metric(oldest(), "ordersMetric"), "2")
            // Cards never shown were never asked for.
            verify(backend.requestsTo(summaryPath("old105")) === 0)
        }

        // The variance is emphasised: red when short, else in the accent.
        function test_summarySections_data() {
            return [
                { tag: "short", shift: {}, body: { closingCash: 950, expectedCash: 1000 },
                  variance: "-50.00", colour: "#ef4444" },
                { tag: "even", shift: {}, body: { closingCash: 1000, expectedCash: 1000 },
                  variance: "0.00", colour: "#1e3a8a" },
                { tag: "open", shift: { closedAt: null }, body: { closingCash: 0, expectedCash: 1000 },
                  variance: "--", colour: "#1e3a8a" },
            ]
        }
        function test_summarySections(data) {
            const s = shift(data.shift)
            backend.reply("GET", summaryPath(s.id), 200, JSON.stringify(Object.assign(
                { grossSales: 500, netSales: 480, refunds: -20, transactions: 12,
                  customers: { total: 35, credit: 5 }, wages: { total_paid: 80, payment_count: 2 },
                  expenses: { total: 60, expense_count: 3 } }, data.body)))
            const screen = openWith([s])
            const sheet = openSheet(screen)
            tryCompare(sheet.summary.load, "status", LoadState.Ready, 5000)
            compare(item(sheet.contentItem, "branchLine").text, "Quay Street")
            const shown = shownSummary(sheet)
            compare(shown.titles,
                    ["Sales", "Counts", "Payment Methods", "Customer Adjustments", "Supplier Adjustments",
                     "Wages & Expenses", "Cash Drawer"])
            const rows = new Proxy(shown.rows, { get: (all, key) => {
                verify(key in all, "a row " + key + " is shown")
                return all[key]
            } })
            compare(rows["Cash Drawer/Cash variance"].value, data.variance)
            compare(rows["Cash Drawer/Cash variance"].colour, data.colour)
            compare(rows["Sales/Net sales"].value, "480.00")
            compare(rows["Sales/Net sales"].colour, "#1e3a8a") // emphasised
            // Only the variance shows a shortfall: refunds keep the plain colour.
            compare(rows["Sales/Refunds"].value, "-20.00")
            compare(rows["Sales/Refunds"].colour, "#1e293b")
            compare(rows["Counts/Transactions"].value, "12")
            compare(rows["Customer Adjustments/Total"].value, "35.00")
            compare(rows["Customer Adjustments/Total"].colour, "#1e3a8a")
            compare(rows["Customer Adjustments/Credit"].colour, "#1e293b")
            compare(rows["Wages & Expenses/Wages paid"].value, "80.00 (2)")
            compare(rows["Wages & Expenses/Expenses total"].value, "60.00 (3)")
            // No payment method totals: no row, and the section says so.
            verify(!Object.keys(shown.rows).some(k => k.startsWith("Payment Methods/")))
            const payments = item(sheet.contentItem, "summarySection2")
            verify(findChild(payments, "sectionEmpty").visible)
            compare(findChild(payments, "sectionEmpty").text, "No payment method totals")
            mouseClick(item(sheet.contentItem, "closeButton"))
            tryVerify(() => screen.sheet === null, 3000)
        }

        function test_summaryRowColours_data() {
            return [
                { tag: "negative", negative: true, emphasised: true, colour: "#ef4444" },
                { tag: "emphasised", negative: false, emphasised: true, colour: "#1e3a8a" },
                { tag: "plain", negative: false, emphasised: false, colour: "#1e293b" },
            ]
        }
        function test_summaryRowColours(data) {
            const row = createTemporaryQmlObject("import Tarnvale.Sessions; SummaryRow { label: 'x'; value: '1' }", root)
            row.negative = data.negative
            row.emphasised = data.emphasised
            compare(String(findChild(row, "summaryValue").color), data.colour)
        }

        function test_paymentLines() {
            const s = shift({})
            backend.reply("GET", summaryPath(s.id), 200, JSON.stringify({
                by_payment_method: [{ payment_method: "card", count: 12, total: 640 }] }))
            const screen = openWith([s])
            const sheet = openSheet(screen)
            tryCompare(sheet.summary.load, "status", LoadState.Ready, 5000)
            compare(shownSummary(sheet).rows["Payment Methods/card (12)"].value, "640.00")
            verify(!findChild(item(sheet.contentItem, "summarySection2"), "sectionEmpty").visible)
        }

        // A failed summary is not kept: the sheet opened again asks again.
        function test_reopenedSheetLoadsAfresh() {
            const s = shift({})
            backend.reply("GET", summaryPath(s.id), 500, JSON.stringify({ message: "Summary offline" }))
            const screen = openWith([s])
            let sheet = openSheet(screen)
            tryCompare(sheet.summary.load, "status", LoadState.Failed, 5000)
            verify(item(sheet.contentItem, "summaryErrorText").text.indexOf("Summary offline") >= 0)
            backend.reply("GET", summaryPath(s.id), 200, JSON.stringify({ closingCash: 10, expectedCash: 10 }))
            sheet.close()
            tryVerify(() => screen.sheet === null, 3000)
            sheet = openSheet(screen)
            tryCompare(sheet.summary.load, "status", LoadState.Ready, 5000)
            sheet.close()
        }

        function test_retryInTheSheet() {
            const s = shift({})
            backend.reply("GET", summaryPath(s.id), 500, JSON.stringify({ message: "Summary offline" }))
            const screen = openWith([s])
            const sheet = openSheet(screen)
            tryCompare(sheet.summary.load, "status", LoadState.Failed, 5000)
            backend.reply("GET", summaryPath(s.id), 200, JSON.stringify({ closingCash: 10, expectedCash: 10 }), 400)
            const retry = item(sheet.contentItem, "summaryRetry")
            mouseClick(retry)
            // The failure stays on view, the button busy, until the outcome.
            tryVerify(() => sheet.summary.load.busy && retry.loading, 3000)
            verify(item(sheet.contentItem, "summaryError").visible)
            tryCompare(sheet.summary.load, "status", LoadState.Ready, 5000)
            verify(!sheet.summary.load.busy)
            sheet.close()
        }

        // F5 and Ctrl+R forget the cached summaries: the list and its summary are asked again.
        function test_shortcutsRefresh_data() {
            return [{ tag: "F5", key: Qt.Key_F5, modifiers: Qt.NoModifier },
                    { tag: "Ctrl+R", key: Qt.Key_R, modifiers: Qt.ControlModifier }]
        }
        function test_shortcutsRefresh(data) {
            const s = shift({})
            backend.reply("GET", summaryPath(s.id), 200, JSON.stringify({ netSales: 70 }))
            const screen = openWith([s])
            tryCompare(findChild(item(screen, "salesCounter"), "counterValue"), "text", "70.00", 5000)
            const before = backend.requestCount()
            backend.reply("GET", summaryPath(s.id), 200, JSON.stringify({ netSales: 90 }))
            keyClick(data.key, data.modifiers)
            tryCompare(findChild(item(screen, "salesCounter"), "counterValue"), "text", "90.00", 5000)
            compare(backend.requestCount() - before, 2)
        }

        // A pull refreshes only when it starts with the list at its top, not
        // when a long drag from further down carries the list past its top.
        // The cards `view` shows now, top to bottom, left to right.
        function shownCards(view, name) {
            const out = []
            const children = view.contentItem.children
            for (let i = 0; i < children.length; ++i) {
                const card = children[i].objectName === name ? children[i] : findChild(children[i], name)
                if (card && card.visible && children[i].visible)
                    out.push(card)
            }
            const pos = c => c.mapToItem(null, 0, 0)
            return out.sort((a, b) => pos(a).y - pos(b).y || pos(a).x - pos(b).x)
        }
        // Scrolls `view` down with the wheel, reads the first card shown,
        // answers `refreshed` on the next load, and checks that card stays
        // under the same point.
        function keepsThePlace(view, cardName, textName, refreshed, reload, loadedCount) {
            tryVerify(() => shownCards(view, cardName).length > 0, 3000)
            tryVerify(() => {
                mouseWheel(view, view.width / 2, view.height / 2, 0, -120)
                return view.contentY > view.originY + 500
            }, 5000, "scrolled down")
            tryVerify(() => !view.moving && !view.flicking, 5000)
            const top = view.mapToItem(null, 0, 0).y
            const y = c => c.mapToItem(null, 0, 0).y
            const reading = shownCards(view, cardName).find(c => y(c) >= top)
            const text = findChild(reading, textName).text
            const where = y(reading)
            backend.reply("GET", path, 200, JSON.stringify(refreshed))
            reload()
            tryVerify(() => view.count === loadedCount, 5000)
            const same = () => shownCards(view, cardName).find(c => findChild(c, textName).text === text)
            tryVerify(() => same() !== undefined && y(same()) === where, 3000, "the card read stays at the same height")
        }

        // A refresh bringing a new shift keeps the owner where they were, in
        // the grid (a part of a row arrives) and in the column.
        function test_aRefreshKeepsThePlace_data() {
            return [{ tag: "grid", width: 1400, view: "sessionsGrid" }, { tag: "column", width: 600, view: "sessionsColumn" }]
        }
        function test_aRefreshKeepsThePlace(data) {
            root.width = data.width
            const older = []
            for (let i = 0; i < 40; ++i)
                older.push(shift({ id: "s" + i, cashierName: "cashier " + i, openedAt: ago(20 + i * 2), closedAt: ago(19 + i * 2) }))
            const screen = openWith(older)
            const view = item(screen, data.view)
            keepsThePlace(view, "sessionCard", "sessionCashier",
                          [shift({ id: "new", cashierName: "newcomer", openedAt: ago(5), closedAt: ago(1) })].concat(older),
                          () => Sessions.load.refreshAndWait(), 41)
        }

        function test_pullOnlyFromTheTop_data() {
            return [{ tag: "from the top", scrolled: 0, refreshes: true },
                    { tag: "from further down", scrolled: 200, refreshes: false }]
        }
        function test_pullOnlyFromTheTop(data) {
            root.width = 1000 // one card under the other
            const list = []
            for (let i = 0; i < 12; ++i)
                list.push(shift({}))
            const screen = openWith(list)
            const view = item(screen, "sessionsColumn")
            tryVerify(() => view.atYBeginning)
            view.contentY += data.scrolled
            verify(view.atYBeginning === (data.scrolled === 0))
            const before = backend.requestsTo(path)
            const x = view.width / 2
            mousePress(view, x, 100)
            for (let i = 1; i <= 20; ++i)
                mouseMove(view, x, 100 + i * (data.scrolled + 200) / 20, 10)
            mouseRelease(view, x, 100 + data.scrolled + 200, Qt.LeftButton, Qt.NoModifier, 10)
            if (data.refreshes) {
                tryVerify(() => backend.requestsTo(path) > before, 5000)
            } else {
                verify(backend.settle(), "a later request reached the service")
                compare(backend.requestsTo(path), before)
                verify(!screen.pulling)
            }
            tryVerify(() => !screen.pulling, 5000)
        }

        // The name the scope knows the selected branch by reaches shifts that
        // carry none, and a rename of that branch loads the list again.
        function test_renamedBranchReloads() {
            const branchesOf = name => JSON.stringify([{ id: "b1", name: name, companyId: "c1" }])
            const ticking = Preferences.autoRefresh
            Preferences.setAutoRefresh(false) // no tick reloads the list meanwhile
            tryCompare(Preferences, "autoRefresh", false)
            backend.reply("GET", "/mobile/companies", 200, JSON.stringify([{ id: "c1", name: "Harbour Foods" }]))
            backend.reply("GET", "/mobile/branches", 200, branchesOf("Quay Street"))
            const screen = openWith([shift({ branchName: null })])
            Scope.loadCompanies()
            tryCompare(findChild(firstCard(screen), "sessionTitle"), "text", "Quay Street", 5000)
            // The shell's own first load of the companies settles too: every
            // request sent so far is on record and has been answered.
            verify(backend.settle(), "a later request reached the service")
            tryVerify(() => !Scope.loading && !Sessions.load.busy, 5000)
            compare(findChild(firstCard(screen), "sessionTitle").text, "Quay Street")
            const before = backend.requestsTo(path)
            // The periodic refresh of the scope learns the new name; the scope stays.
            backend.reply("GET", "/mobile/branches", 200, branchesOf("Quay Street West"))
            CompanyOverview.refresh(false)
            // The reload brings new rows, and with them new cards.
            tryVerify(() => findChild(firstCard(screen), "sessionTitle").text === "Quay Street West", 3000)
            verify(backend.requestsTo(path) > before)
            // Leave the scope as the other tests expect it: no branch names known.
            backend.reply("GET", "/mobile/companies", 404, JSON.stringify({ message: "Not found" }))
            backend.reply("GET", "/mobile/branches", 404, JSON.stringify({ message: "Not found" }))
            Scope.clearCompany()
            backend.storeScope("c1", "b1")
            Preferences.setAutoRefresh(ticking)
        }

        // The sheet: dragged anywhere on it, it grows up to 92 % before its
        // content scrolls, scrolls back to the top before it shrinks, stays
        // where it is let go, and closes when let go below 45 %.
        function sheetWith(body) {
            const s = shift({})
            backend.reply("GET", summaryPath(s.id), 200, JSON.stringify(body))
            const screen = openWith([s])
            const sheet = openSheet(screen)
            tryCompare(sheet.summary.load, "status", LoadState.Ready, 5000)
            return sheet
        }
        function near(actual, expected, what) {
            verify(Math.abs(actual - expected) < 0.5, what + ": " + actual + " instead of " + expected)
        }
        function test_sheetDrags() {
            const sheet = sheetWith({ grossSales: 500, netSales: 480, closingCash: 10, expectedCash: 10 })
            const flick = item(sheet.contentItem, "sheetFlick")
            const h = root.height, x = root.width / 2
            near(sheet.height, 0.72 * h, "opens at 72 %")
            verify(flick.contentHeight > 0.92 * h + 100, "long enough to scroll")
            // The title row sits 18 px below the sheet's top edge.
            near(item(sheet.contentItem, "titleRow").mapToItem(sheet.contentItem, 0, 0).y, 18, "title")

            let y = h - 200 // on the summary's rows
            mousePress(root, x, y)
            const to = dy => { y += dy; mouseMove(root, x, y, 10) }
            for (let i = 0; i < 6; ++i)
                to(-15) // up 90 px: the sheet grows by 10 % of the window
            near(sheet.height, 0.82 * h, "grown")
            compare(flick.contentY, 0)
            for (let i = 0; i < 19; ++i)
                to(-10) // up 190 px more: 90 to the largest size, then 100 of scrolling
            near(sheet.height, 0.92 * h, "at its largest")
            near(flick.contentY, 100, "scrolled")
            to(-20); to(-20); to(20); to(20); to(20) // back down 20 px: scrolled back, not shrunk
            near(flick.contentY, 80, "scrolled back")
            near(sheet.height, 0.92 * h, "still at its largest")
            for (let i = 0; i < 17; ++i)
                to(10) // down 170 px: the last 80 of scrolling, then 90 of shrinking
            compare(flick.contentY, 0)
            near(sheet.height, 0.82 * h, "shrunk")
            mouseRelease(root, x, y, Qt.LeftButton, Qt.NoModifier, 10)
            tryVerify(() => !sheet.dragging, 3000, "let go")
            near(sheet.height, 0.82 * h, "no snapping")
            verify(sheet.opened)

            // The wheel scrolls the content.
            mouseWheel(root, x, h - 200, 0, -120)
            verify(flick.contentY > 0)
            near(sheet.height, 0.82 * h, "the wheel does not resize")

            // Let go above 45 % it stays; below, it closes.
            y = h - 200
            mousePress(root, x, y)
            for (let i = 0; i < 30; ++i)
                to(10) // down 300 px: 72 of scrolling back, then 228 of shrinking, to 510 px
            mouseRelease(root, x, y, Qt.LeftButton, Qt.NoModifier, 10)
            tryVerify(() => !sheet.dragging, 3000, "let go")
            verify(sheet.opened)
            compare(flick.contentY, 0)
            near(sheet.height, 510, "let go above 45 %")
            const screen = findChild(root, "sessionsScreen")
            y = h - 200
            mousePress(root, x, y)
            for (let i = 0; i < 12; ++i)
                to(10) // 120 px more: 390 px, below 45 % (405 px)
            mouseRelease(root, x, y, Qt.LeftButton, Qt.NoModifier, 10)
            tryVerify(() => screen.sheet === null, 3000, "closed")
        }
    }
}
