import QtQuick
import QtTest
import Tarnvale.Theme
import Tarnvale.Shell
import Tarnvale.Expenses
import Tarnvale.Settings

// The expenses screen through the shell and the router, over a scripted service.
Item {
    id: root
    width: 1200
    height: 900

    Component { id: shellComponent; NavigationShell { width: root.width; height: root.height } }

    TestCase {
        name: "ExpensesScreen"
        when: windowShown

        readonly property string path: "/expenses/branch/b1"

        function item(parent, name) {
            tryVerify(() => findChild(parent, name) !== null, 3000, name)
            return findChild(parent, name)
        }
        function recent() { return new Date(Date.now() - 60000).toISOString() }
        function expense(fields) {
            return Object.assign({ expense_by: "maya", cashier_username: "ali", created_at: recent(), total_amount: 10 }, fields)
        }
        // Opens the screen with `list` as the service's answer, loaded afresh.
        function openWith(list, status) {
            backend.reply("GET", path, status === undefined ? 200 : status, JSON.stringify(list))
            const shell = createTemporaryObject(shellComponent, root)
            App.router.navigate("/expenses")
            const screen = item(shell, "expensesScreen")
            backend.loadAfresh()
            tryVerify(() => !Expenses.load.busy && Expenses.load.status !== LoadState.Loading, 5000)
            return screen
        }
        function cards(screen) {
            const list = findChild(screen, "expensesList")
            list.forceLayout()
            const out = []
            for (let i = 0; i < list.count; ++i) {
                list.positionViewAtIndex(i, ListView.Contain)
                out.push(list.itemAtIndex(i))
            }
            return out
        }
        // The lines a card shows, top to bottom: "name|detail" ("name|" when
        // it shows no detail).
        function shownLines(card) {
            const lines = []
            const look = node => {
                for (let i = 0; i < node.children.length; ++i) {
                    const child = node.children[i]
                    if (child.objectName === "expenseLine" && child.visible)
                        lines.push(child)
                    else
                        look(child)
                }
            }
            look(card)
            lines.sort((a, b) => a.mapToItem(card, 0, 0).y - b.mapToItem(card, 0, 0).y)
            return lines.map(line => {
                const detail = findChild(line, "lineDetail")
                return findChild(line, "lineName").text + "|" + (detail.visible ? detail.text : "")
            })
        }
        // The text a chip of the card shows; "" when the chip is not shown.
        function chipText(card, name) {
            const chip = findChild(card, name)
            return chip.visible ? findChild(chip, "chipText").text : ""
        }

        function initTestCase() { backend.storeScope("c1", "b1") }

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

        // A refresh bringing a new pay-out keeps the owner where they were.
        function test_aRefreshKeepsThePlace() {
            const older = []
            for (let i = 0; i < 40; ++i)
                older.push(expense({ expense_by: "payee " + i, total_amount: 100 + i,
                                     created_at: new Date(Date.now() - (60 + i) * 60000).toISOString() }))
            const screen = openWith(older)
            const view = item(screen, "expensesList")
            keepsThePlace(view, "expenseCard", "expenseAmount",
                          [expense({ expense_by: "newcomer", total_amount: 7, created_at: recent() })].concat(older),
                          () => Expenses.load.reload(), 41)
        }

        function test_headerCountsAndTotal_data() {
            return [
                { tag: "one", list: [expense({ total_amount: 12.5 })], entries: "1 entry", total: "12.50" },
                { tag: "two", list: [expense({ total_amount: 1000 }), expense({ total_amount: "234.5" })],
                  entries: "2 entries", total: "1,234.50" },
                { tag: "refund cancels", list: [expense({ total_amount: 0.004 }), expense({ total_amount: -0.004 })],
                  entries: "2 entries", total: "0.00" },
            ]
        }
        function test_headerCountsAndTotal(data) {
            const screen = openWith(data.list)
            compare(item(screen, "entriesChip").text, data.entries)
            compare(item(screen, "expensesTotal").text, data.total)
            compare(item(screen, "expensesCaption").text, "Pull to refresh")
        }

        function test_cards_data() {
            const five = [1, 2, 3, 4, 5].map(n => ({ name: "Line " + n, amount: n * 10 }))
            return [
                { tag: "person falls back to the cashier", fields: { expense_by: "Unknown", cashier_username: "ali" },
                  title: "Expense", person: "ali", chip: "", lines: [], text: "", box: false },
                { tag: "both unknown", fields: { expense_by: "Unknown", cashier_username: "Unknown" },
                  title: "Expense", person: "Unknown", chip: "", lines: [], text: "", box: false },
                { tag: "five lines show three", fields: { items: five },
                  title: "Line 1", person: "maya", chip: "5 items",
                  lines: ["Line 1|10.00", "Line 2|20.00", "Line 3|30.00"], text: "", box: true },
                { tag: "one line", fields: { items: JSON.stringify([{ name: "Milk", qty: 2, price: 30 }]) },
                  title: "Milk", person: "maya", chip: "1 item", lines: ["Milk|Qty 2 - 30.00"], text: "", box: true },
                { tag: "quantity rounds half away", fields: { items: [{ name: "Rice", quantity: 2.5 }, { name: "Salt" }] },
                  title: "Rice", person: "maya", chip: "2 items", lines: ["Rice|Qty 3", "Salt|"], text: "", box: true },
                { tag: "plain text", fields: { items: "  Window cleaning  " },
                  title: "Window cleaning", person: "maya", chip: "", lines: [], text: "  Window cleaning  ", box: true },
                // The reader keeps no description made only of blanks.
                { tag: "blank text", fields: { items: "   " },
                  title: "Expense", person: "maya", chip: "", lines: [], text: "", box: false },
            ]
        }
        function test_cards(data) {
            const screen = openWith([expense(data.fields)])
            const card = cards(screen)[0]
            compare(findChild(card, "expenseTitle").text, data.title)
            compare(chipText(card, "personChip"), data.person)
            compare(chipText(card, "itemsChip"), data.chip)
            compare(shownLines(card), data.lines)
            const text = findChild(card, "itemsText")
            compare(text.visible ? text.text : "", data.text)
            compare(findChild(card, "linesBox").visible, data.box)
            compare(findChild(card, "expenseAmount").text, "10.00")
            verify(/^[A-Z][a-z]{2} \d\d, \d{4} - \d\d:\d\d [AP]M$/.test(findChild(card, "expenseWhen").text))
        }

        // The top bar tells when the figures were brought in; a refresh that
        // fails keeps them with a notice, whose Retry brings in new ones.
        function test_freshnessAndStaleFigures() {
            const screen = openWith([expense({})])
            const freshness = item(screen, "freshnessText")
            verify(/^Updated \d\d:\d\d:\d\d$/.test(freshness.text), freshness.text)
            const notice = item(screen, "staleNotice")
            verify(!notice.visible)

            backend.reply("GET", path, 200, JSON.stringify([expense({}), expense({})]), 600)
            keyClick(Qt.Key_F5)
            tryCompare(freshness, "text", "Updating…", 1000)
            tryCompare(item(screen, "entriesChip"), "text", "2 entries", 5000)
            tryVerify(() => /^Updated /.test(freshness.text), 1000)

            backend.reply("GET", path, 500, JSON.stringify({ message: "Database offline" }))
            keyClick(Qt.Key_F5)
            tryVerify(() => notice.visible, 5000)
            verify(/^Couldn't refresh: Database offline\. Showing figures from \d\d:\d\d\.$/
                   .test(item(notice, "staleText").text), item(notice, "staleText").text)
            compare(item(screen, "entriesChip").text, "2 entries")
            verify(item(screen, "expensesList").visible)
            verify(!item(screen, "expensesError").visible)

            backend.reply("GET", path, 200, JSON.stringify([expense({})]))
            mouseClick(item(notice, "staleRetry"))
            tryCompare(item(screen, "entriesChip"), "text", "1 entry", 5000)
            verify(!notice.visible)
        }

        function test_captionFollowsAutoRefresh() {
            const screen = openWith([expense({})])
            Preferences.setAutoRefresh(true)
            tryCompare(item(screen, "expensesCaption"), "text", "Auto-refresh 10s")
            Preferences.setAutoRefresh(false)
            tryCompare(item(screen, "expensesCaption"), "text", "Pull to refresh")
        }

        function test_emptyList() {
            const screen = openWith([])
            verify(item(screen, "expensesEmpty").visible)
            compare(item(screen, "expensesEmpty").text, "No expenses found")
            verify(!item(screen, "expensesList").visible)
        }

        function test_errors_data() {
            return [
                { tag: "403", status: 403, text: "Access denied for this branch" },
                { tag: "404", status: 404, text: "Branch not found" },
                { tag: "other", status: 500, body: { message: "Database offline" }, text: "Database offline" },
                // An interim answer and then a closed connection: the request
                // fails without a status, as when the service cannot be reached.
                { tag: "no connection", status: 100, body: "", text: "No internet connection or unknown error" },
            ]
        }
        function test_errors(data) {
            const screen = openWith(data.body !== undefined ? data.body : { message: "nope" }, data.status)
            verify(item(screen, "expensesError").visible)
            compare(item(screen, "expensesErrorText").text, data.text)
            // Retry asks again and shows the list once the service answers.
            backend.reply("GET", path, 200, JSON.stringify([expense({})]))
            mouseClick(item(screen, "retryButton"))
            tryVerify(() => item(screen, "expensesList").visible, 5000)
            compare(item(screen, "entriesChip").text, "1 entry")
        }

        function test_shortcutsReload_data() {
            return [{ tag: "F5", key: Qt.Key_F5, modifiers: Qt.NoModifier }, { tag: "Ctrl+R", key: Qt.Key_R, modifiers: Qt.ControlModifier }]
        }
        function test_shortcutsReload(data) {
            const screen = openWith([expense({})])
            compare(item(screen, "entriesChip").text, "1 entry")
            backend.reply("GET", path, 200, JSON.stringify([expense({}), expense({})]))
            keyClick(data.key, data.modifiers)
            tryCompare(item(screen, "entriesChip"), "text", "2 entries", 5000)
        }

        // A pull refreshes only when it starts with the list at its top, not
        // when a long drag from further down carries the list past its top.
        function test_pullOnlyFromTheTop_data() {
            return [{ tag: "from the top", scrolled: 0, refreshes: true },
                    { tag: "from further down", scrolled: 200, refreshes: false }]
        }
        function test_pullOnlyFromTheTop(data) {
            const list = []
            for (let i = 0; i < 12; ++i)
                list.push(expense({ items: "Window cleaning" }))
            const screen = openWith(list)
            const view = item(screen, "expensesList")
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
    }
}
