import QtQuick
import QtQuick.Controls
import QtTest
import Tarnvale.Theme
import Tarnvale.Shell
import Tarnvale.Sales
import Tarnvale.Settings

// The sales screen through the real router and a scripted service: its
// states, search, filters, the details sheet, the grid and the shortcuts.
Item {
    id: root
    width: 1400
    height: 900

    Component { id: shellComponent; NavigationShell { width: root.width; height: root.height } }
    Component { id: screenComponent; SalesScreen { width: root.width; height: root.height } }
    Component { id: cardComponent; SaleCard { width: 360; height: 198 } }
    NoticeHost { id: host }
    SignalSpy { id: exportSpy; signalName: "exportAsked" }

    TestCase {
        name: "SalesScreen"
        when: windowShown

        readonly property string path: "/sales/branch/b1"

        function at(minutesAgo) { return new Date(Date.now() - minutesAgo * 60000).toISOString() }
        function sales() {
            return JSON.stringify([
                { id: "A100", serialNumber: 7, branchId: "b1", total: 470, subtotal: 400, gstAmount: 70,
                  paymentStatus: "PAID", paymentMethod: "Card", orderType: "dine_in", saleStatus: "completed",
                  cashierName: "Mia", itemsCount: 3, createdAt: at(1),
                  items: [{ name: "Latte", quantity: 2, unitPrice: 175, lineTotal: 350 },
                          { name: "Muffin", quantity: 1, unitPrice: 120, lineTotal: 120 }] },
                { id: "A101", serialNumber: 8, branchId: "b1", total: 120, subtotal: 120,
                  paymentStatus: "UNPAID", orderType: "takeaway", itemsCount: 1, createdAt: at(2) },
                { id: "refund-9", branchId: "b1", total: 5, subtotal: 5, paymentStatus: "Cancelled",
                  itemsCount: 1, createdAt: at(3) },
                { id: "A102", serialNumber: 9, branchId: "b1", total: 80, subtotal: 80,
                  paymentStatus: "partially_paid", orderType: "takeaway", itemsCount: 2, createdAt: at(4),
                  items: [{ name: "Scone", quantity: 2.5, unitPrice: 32, lineTotal: 80 }] },
            ])
        }

        function item(parent, name) {
            tryVerify(() => findChild(parent, name) !== null, 3000, name)
            return findChild(parent, name)
        }
        // The cards made so far, in reading order.
        function cards(screen) {
            const grid = findChild(screen, "salesGrid")
            const out = []
            const children = grid.contentItem.children
            for (let i = 0; i < children.length; ++i) {
                const child = children[i]
                if (child.objectName === "saleCell" && child.visible)
                    out.push(child.children[0])
            }
            const pos = c => c.mapToItem(null, 0, 0)
            return out.sort((a, b) => pos(a).y - pos(b).y || pos(a).x - pos(b).x)
        }
        function texts(screen, name) { return cards(screen).map(c => findChild(c, name).text) }
        function orders(screen) { return item(screen, "ordersChip").text }
        // The screen with `body` loaded and shown.
        function loaded(body) {
            backend.reply("GET", path, 200, body === undefined ? sales() : body)
            const screen = createTemporaryObject(screenComponent, root)
            const before = backend.requestCount()
            Sales.load.reload()
            tryVerify(() => backend.requestCount() > before && !Sales.load.busy && Sales.load.status === LoadState.Ready, 5000)
            return screen
        }

        function initTestCase() {
            backend.storeScope("c1", "b1")
        }
        function init() {
            root.width = 1400
            Sales.clearAll()
        }

        function test_shellShowsTheScreen() {
            backend.reply("GET", path, 200, sales())
            App.router.navigate("/sales")
            const shell = createTemporaryObject(shellComponent, root)
            const screen = item(shell, "salesScreen")
            tryCompare(Sales.load, "status", LoadState.Ready, 5000)
            tryCompare(item(screen, "ordersChip"), "text", "4 of 4 orders")
        }

        // While the answer is on its way the screen shows the loading state
        // and nothing else; then the failure in place of the list, and Retry
        // brings the list. (A new data range starts the load afresh: a plain
        // reload keeps the list shown until its outcome.)
        function test_loadingThenError() {
            const screen = loaded()
            const current = Preferences.periods.findIndex(p => p.selected)
            backend.reply("GET", path, 503, '{"message":"Service down"}', 1500)
            Preferences.setPeriodAt(current === 0 ? 1 : 0)
            tryVerify(() => findChild(screen, "salesLoading").visible, 3000, "loading while the answer is awaited")
            verify(!findChild(screen, "salesError").visible)
            verify(!findChild(screen, "salesGrid").visible)
            verify(!findChild(screen, "salesEmpty").visible)
            tryCompare(Sales.load, "status", LoadState.Failed, 5000)
            verify(!findChild(screen, "salesLoading").visible)
            verify(item(screen, "salesError").visible)
            verify(!findChild(screen, "salesGrid").visible)
            compare(findChild(screen, "salesErrorText").text, "ApiException: Service down (Status: 503)")
            backend.reply("GET", path, 200, sales())
            mouseClick(item(screen, "retryButton"))
            tryCompare(Sales.load, "status", LoadState.Ready, 5000)
            verify(!item(screen, "salesError").visible)
            tryCompare(item(screen, "ordersChip"), "text", "4 of 4 orders")
            Preferences.setPeriodAt(current)
            tryVerify(() => Sales.load.status === LoadState.Ready && !Sales.load.busy, 5000)
        }

        function test_loadingIndicator() {
            const screen = loaded()
            // A new data range restarts the load: the loading state, nothing else.
            const periods = Preferences.periods
            const current = periods.findIndex(p => p.selected)
            backend.reply("GET", path, 200, sales(), 500)
            Preferences.setPeriodAt(current === 0 ? 1 : 0)
            tryVerify(() => findChild(screen, "salesLoading").visible, 3000)
            verify(!findChild(screen, "salesGrid").visible)
            tryCompare(Sales.load, "status", LoadState.Ready, 5000)
            Preferences.setPeriodAt(current)
            tryCompare(Sales.load, "status", LoadState.Ready, 5000)
            verify(findChild(screen, "salesGrid").visible)
        }

        function test_empty() {
            const screen = loaded("[]")
            verify(item(screen, "salesEmpty").visible)
            verify(!findChild(screen, "salesGrid").visible)
        }

        function test_summaryAndCards() {
            const screen = loaded()
            compare(orders(screen), "4 of 4 orders")
            compare(item(screen, "salesTotal").text, "665.00")
            tryCompare(cards(screen), "length", 4)
            compare(texts(screen, "saleInvoice"), ["Invoice #A100", "Invoice #A101", "Invoice #refund-9", "Invoice #A102"])
            compare(texts(screen, "saleTotal"), ["470.00", "120.00", "-5.00", "80.00"])
            const refund = cards(screen)[2]
            compare(findChild(refund, "serialChip").text, "N/A")
            compare(findChild(findChild(refund, "orderTypeChip"), "chipText").text, "Refund")
            compare(String(findChild(refund, "saleTotal").color), "#ef4444")
            verify(findChild(refund, "saleDetailLine").text.endsWith(" - Refunded"))
            const unpaid = findChild(cards(screen)[1], "paymentChip")
            compare(findChild(unpaid, "chipText").text, "Unpaid")
            compare(String(unpaid.tint), "#ff5252")
            compare(String(findChild(cards(screen)[0], "paymentChip").tint), "#10b981")
            compare(String(findChild(refund, "paymentChip").tint), "#ef4444")
            compare(String(findChild(cards(screen)[3], "paymentChip").tint), "#10b981")
            compare(findChild(cards(screen)[0], "saleDetailLine").text, "Latte x2 175.00, Muffin x1 120.00 - Card - completed")
            compare(findChild(cards(screen)[1], "saleCount").text, "1 item")
        }

        // The payment chip's colour for each tone the model gives; anything
        // else is shown like "other".
        function test_paymentChipColours_data() {
            return [
                { tag: "paid", tone: "paid", colour: "#10b981" },
                { tag: "pending", tone: "pending", colour: "#ff9800" },
                { tag: "unpaid", tone: "unpaid", colour: "#ff5252" },
                { tag: "failed", tone: "failed", colour: "#ef4444" },
                { tag: "other", tone: "other", colour: "#1e3a8a" },
                { tag: "not a tone", tone: "refunded", colour: "#1e3a8a" },
            ]
        }
        function test_paymentChipColours(data) {
            const card = createTemporaryObject(cardComponent, root, { paymentLabel: "Status", paymentTone: data.tone })
            compare(String(findChild(card, "paymentChip").tint), data.colour)
        }

        function test_searchAndClear() {
            const screen = loaded()
            const field = item(screen, "searchField")
            mouseClick(field)
            keyClick(Qt.Key_L)
            verify(field.activeFocus, "the field keeps the focus while the list changes")
            keyClick(Qt.Key_A); keyClick(Qt.Key_T)
            tryCompare(Sales, "searchText", "lat")
            compare(orders(screen), "1 of 4 orders")
            compare(item(screen, "salesTotal").text, "470.00")
            const clear = item(screen, "clearSearchButton")
            verify(clear.visible)
            verify(item(screen, "clearAllButton").enabled)
            mouseClick(clear)
            compare(field.text, "")
            compare(orders(screen), "4 of 4 orders")
            verify(!clear.visible)
            verify(!item(screen, "clearAllButton").enabled)
            // The owner types on at once: the clear button left the field its focus.
            verify(field.activeFocus, "the field keeps the focus after clearing")
            // The serial rule: "sn-8" finds serial 8.
            for (const key of [Qt.Key_S, Qt.Key_N, Qt.Key_Minus, Qt.Key_8])
                keyClick(key)
            compare(orders(screen), "1 of 4 orders")
            tryCompare(cards(screen), "length", 1)
            compare(texts(screen, "saleInvoice"), ["Invoice #A101"])
        }

        // A click on a large refund's notification shows that sale alone,
        // its identifier in the search field, whatever was searched before.
        function test_aRefundsNotificationShowsThatSale() {
            const screen = loaded()
            Sales.setSearchText("latte")
            backend.refundNotificationClicked("refund-9")
            compare(item(screen, "searchField").text, "refund-9")
            compare(orders(screen), "1 of 4 orders")
            tryCompare(cards(screen), "length", 1)
            compare(texts(screen, "saleInvoice"), ["Invoice #refund-9"])
        }

        // A search and filters belong to the screen: the next one (after a
        // sign-out and sign-in, say) starts with none.
        function test_aNewScreenStartsWithoutSearchOrFilters() {
            const first = loaded()
            Sales.setSearchText("latte")
            Sales.setPaymentStatusFilter("Paid")
            first.destroy()
            wait(0)
            const second = loaded()
            compare(Sales.searchText, "")
            compare(Sales.paymentStatusFilter, "")
            compare(orders(second), "4 of 4 orders")
        }

        function test_filtersToNothingAndClearAll() {
            const screen = loaded()
            const payment = item(screen, "paymentSelector")
            compare(payment.model, ["Cancelled", "Paid", "Partially Paid", "Unpaid"])
            mouseClick(payment)
            tryVerify(() => payment.popup.opened)
            const entries = payment.popup.contentItem
            tryVerify(() => entries.itemAtIndex && entries.itemAtIndex(1) !== null)
            mouseClick(entries.itemAtIndex(1))
            tryCompare(Sales, "paymentStatusFilter", "Paid")
            compare(payment.displayText, "Paid")
            compare(orders(screen), "1 of 4 orders")
            verify(!item(screen, "noMatch").visible)
            Sales.setOrderTypeFilter("Takeaway")
            compare(orders(screen), "0 of 4 orders")
            compare(item(screen, "salesTotal").text, "0.00")
            verify(item(screen, "noMatch").visible)
            verify(item(screen, "salesPanel").visible)
            tryCompare(cards(screen), "length", 0)
            mouseClick(item(screen, "clearAllButton"))
            compare(Sales.paymentStatusFilter, "")
            compare(Sales.orderTypeFilter, "")
            compare(payment.displayText, "")
            compare(orders(screen), "4 of 4 orders")
            verify(!item(screen, "noMatch").visible)
        }

        function test_details_data() {
            return [
                { tag: "sale", card: 0, rows: ["#A100", "SN-7", "completed", "b1"], breakdown: ["400.00", "70.00"],
                  totalLabel: "Total", total: "470.00", items: 2 },
                { tag: "refund", card: 2, rows: ["#refund-9", "N/A", "Refunded", "b1"], breakdown: ["5.00"],
                  totalLabel: "Refund amount", total: "-5.00", items: 0 },
            ]
        }
        function test_details(data) {
            const screen = loaded()
            tryVerify(() => cards(screen).length === 4)
            mouseClick(cards(screen)[data.card])
            const sheet = screen.detailsSheet
            tryCompare(sheet, "opened", true)
            compare(sheet.height, Math.round(root.height * 0.72), "opens at 72 %")
            const column = findChild(sheet.contentItem, "detailsTitle").parent.parent
            const rows = [], amounts = [], lines = []
            for (let i = 0; i < column.children.length; ++i) {
                const child = column.children[i]
                if (child.objectName === "detailRow")
                    rows.push(child.modelData.value)
                if (child.objectName === "breakdownRow")
                    amounts.push(child.amount)
                if (child.objectName === "itemRow")
                    lines.push(child.modelData.label)
            }
            compare(rows.slice(0, 4), data.rows)
            compare(amounts, data.breakdown)
            const total = findChild(sheet.contentItem, "totalRow")
            compare(total.label, data.totalLabel)
            compare(total.amount, data.total)
            compare(lines.length, data.items)
            compare(findChild(sheet.contentItem, "noItems").visible, data.items === 0)
            // The copy stays while the list reloads to nothing.
            backend.reply("GET", path, 200, "[]")
            Sales.load.reload()
            tryCompare(Sales, "loadedCount", 0, 5000)
            compare(total.amount, data.total)
            mouseClick(findChild(sheet.contentItem, "closeDetailsButton"))
            tryCompare(sheet, "opened", false)
        }

        // Dragged anywhere on it, the details sheet grows up to 92 % and no
        // further, stays where it is let go, and closes when let go below 45 %
        // or on a press outside it.
        function test_detailsDrag() {
            const screen = loaded()
            tryVerify(() => cards(screen).length === 4)
            mouseClick(cards(screen)[0])
            const sheet = screen.detailsSheet
            tryCompare(sheet, "opened", true)
            const h = root.height, x = root.width / 2
            const near = (actual, expected, what) =>
                verify(Math.abs(actual - expected) < 0.5, what + ": " + actual + " instead of " + expected)
            near(findChild(sheet.contentItem, "detailsTitle").parent.mapToItem(sheet.contentItem, 0, 0).y, 18, "title")
            let y = h - 150 // on the rows, not on a button
            const drag = (dy, steps) => {
                mousePress(root, x, y)
                for (let i = 0; i < steps; ++i) {
                    y += dy / steps
                    mouseMove(root, x, y, 10)
                }
                mouseRelease(root, x, y, Qt.LeftButton, Qt.NoModifier, 10)
                tryVerify(() => !sheet.dragging, 3000, "let go")
            }
            drag(-90, 9)
            near(sheet.height, 0.82 * h, "grown")
            drag(-300, 30)
            near(sheet.height, 0.92 * h, "at most 92 %")
            verify(sheet.opened)
            y = h - 150
            drag(300, 30)
            near(sheet.height, 0.92 * h - 300, "no snapping")
            verify(sheet.opened)
            y = h - 150
            drag(150, 15) // 378 px: below 45 % (405 px)
            tryCompare(sheet, "visible", false)
            // Opened again: at 72 %, and a press outside closes it.
            mouseClick(cards(screen)[1])
            tryCompare(sheet, "opened", true)
            near(sheet.height, 0.72 * h, "opens at 72 % again")
            mouseClick(root, x, 40)
            tryCompare(sheet, "visible", false)
        }

        // `count` plain sales, newest first, named by `prefix` and their place.
        function manySales(prefix, count, firstMinutesAgo) {
            const list = []
            for (let i = 0; i < count; ++i)
                list.push({ id: prefix + i, serialNumber: i, branchId: "b1", total: 10 + i, subtotal: 10 + i,
                            paymentStatus: "PAID", orderType: "dine_in", itemsCount: 1,
                            createdAt: at(firstMinutesAgo + i) })
            return list
        }

        // A refresh (the tick, F5, pull-to-refresh) that brings newer sales
        // leaves the owner where they were: the card they were reading stays
        // under the same point, the new sales arrive above it, and an open
        // details sheet stays on its sale.
        function test_aRefreshKeepsThePlace_data() {
            return [ { tag: "three columns", width: 1400, newer: 3 }, { tag: "one column", width: 390, newer: 2 },
                     { tag: "a part of a row", width: 1400, newer: 1 } ]
        }
        function test_aRefreshKeepsThePlace(data) {
            root.width = data.width
            const older = manySales("S", 60, 10)
            backend.reply("GET", path, 200, JSON.stringify(older))
            App.router.navigate("/sales")
            const shell = createTemporaryObject(shellComponent, root)
            const screen = item(shell, "salesScreen")
            Sales.load.reload()
            tryCompare(Sales, "loadedCount", 60, 5000)
            tryCompare(Sales.load, "busy", false, 5000)
            const grid = findChild(screen, "salesGrid")
            tryVerify(() => cards(screen).length > 0, 3000)
            // The owner scrolls down a few screens, with the mouse wheel.
            tryVerify(() => {
                mouseWheel(grid, grid.width / 2, grid.height / 2, 0, -120)
                return grid.contentY > grid.originY + 600
            }, 5000, "scrolled down")
            tryVerify(() => !grid.moving && !grid.flicking, 5000)
            const gridTop = grid.mapToItem(null, 0, 0).y
            const y = c => c.mapToItem(null, 0, 0).y
            const x = c => c.mapToItem(null, 0, 0).x
            const reading = cards(screen).find(c => y(c) >= gridTop)
            const invoice = findChild(reading, "saleInvoice").text
            const where = Qt.point(x(reading), y(reading))
            mouseClick(reading)
            const sheet = screen.detailsSheet
            tryCompare(sheet, "opened", true)
            compare(sheet.sale.invoice, invoice)

            const newer = manySales("N", data.newer, 1)
            backend.reply("GET", path, 200, JSON.stringify(newer.concat(older)))
            Sales.load.reload()
            tryCompare(Sales, "loadedCount", 60 + data.newer, 5000)
            tryCompare(Sales.load, "busy", false, 5000)
            const same = () => cards(screen).find(c => findChild(c, "saleInvoice").text === invoice)
            tryVerify(() => same() !== undefined && y(same()) === where.y, 3000,
                      "the card read stays at the same height")
            if (data.newer % grid.columns === 0)
                compare(x(same()), where.x, "and in the same column when whole rows arrive")
            verify(sheet.opened, "the details stay open")
            compare(sheet.sale.invoice, invoice)
            mouseClick(findChild(sheet.contentItem, "closeDetailsButton"))
            tryCompare(sheet, "opened", false)

            // Back at the top, the new sales lead the list.
            grid.positionViewAtBeginning()
            tryVerify(() => findChild(cards(screen)[0], "saleInvoice").text === "Invoice #N0", 3000)
            // A new search starts from the top.
            grid.positionViewAtEnd()
            Sales.setSearchText("S1")
            tryVerify(() => grid.contentY <= grid.originY + 1, 3000, "a search shows its first results")
            Sales.clearSearch()
        }

        function test_gridColumns_data() {
            return [
                { tag: "1179", width: 1179, columns: 2, height: 184 },
                { tag: "1180", width: 1180, columns: 3, height: 184 },
                { tag: "759", width: 759, columns: 1, height: 198 },
                { tag: "760", width: 760, columns: 2, height: 184 },
            ]
        }
        function test_gridColumns(data) {
            const screen = loaded()
            root.width = data.width
            const grid = findChild(screen, "salesGrid")
            tryCompare(grid, "columns", data.columns)
            tryVerify(() => cards(screen).length === 4 && cards(screen)[0].width === grid.cardWidth)
            let cs = cards(screen)
            compare(cs[0].height, data.height)
            const y = c => c.mapToItem(null, 0, 0).y
            tryVerify(() => cards(screen).filter(c => y(c) === y(cards(screen)[0])).length === data.columns, 3000,
                      "cards on the first row")
            const x = c => c.mapToItem(null, 0, 0).x
            if (data.columns > 1)
                tryVerify(() => x(cards(screen)[1]) - x(cards(screen)[0]) === grid.cardWidth + 12, 3000, "column gap")
            cs = cards(screen)
            compare(cs[0].mapToItem(null, 0, 0).x - grid.mapToItem(null, 0, 0).x, data.width >= 900 ? 24 : 16)
        }

        function test_panelLayouts_data() {
            return [
                { tag: "wide", width: 1400, oneRow: true },
                { tag: "narrow", width: 500, oneRow: false },
            ]
        }
        function test_panelLayouts(data) {
            const screen = loaded()
            root.width = data.width
            const field = item(screen, "searchField")
            const payment = item(screen, "paymentSelector")
            tryVerify(() => (payment.mapToItem(null, 0, 0).y === field.mapToItem(null, 0, 0).y) === data.oneRow)
            verify(payment.width >= 170)
            verify(item(screen, "clearAllButton").width >= 104)
        }

        function test_shortcuts_data() {
            return [
                { tag: "F5", key: Qt.Key_F5, modifiers: Qt.NoModifier },
                { tag: "Ctrl+R", key: Qt.Key_R, modifiers: Qt.ControlModifier },
            ]
        }
        function test_shortcuts(data) {
            const screen = loaded()
            const before = backend.requestCount()
            backend.reply("GET", path, 200, sales(), 400)
            keyClick(data.key, data.modifiers)
            tryVerify(() => backend.requestCount() === before + 1, 3000)
            verify(Sales.load.busy)
            verify(findChild(screen, "salesGrid").visible, "the list stays while reloading")
            verify(!findChild(screen, "salesLoading").visible)
            tryVerify(() => !Sales.load.busy, 3000)
            verify(findChild(screen, "salesGrid").visible)
        }

        // A pull from the top shows the indicator once it is under way and
        // refreshes when released far enough; one from further down does not.
        function test_pullOnlyFromTheTop_data() {
            return [{ tag: "from the top", scrolled: 0, refreshes: true },
                    { tag: "from further down", scrolled: 200, refreshes: false }]
        }
        function test_pullOnlyFromTheTop(data) {
            root.width = 700
            const many = []
            for (let i = 0; i < 20; ++i)
                many.push({ id: "P" + i, branchId: "b1", total: 10 + i, subtotal: 10 + i, paymentStatus: "PAID", createdAt: at(i + 1) })
            const screen = loaded(JSON.stringify(many))
            const grid = item(screen, "salesGrid")
            const indicator = item(screen, "pullIndicator")
            tryVerify(() => grid.atYBeginning)
            grid.contentY += data.scrolled
            verify(grid.atYBeginning === (data.scrolled === 0))
            const before = backend.requestsTo(path)
            const x = grid.width / 2
            mousePress(grid, x, 100)
            for (let i = 1; i <= 20; ++i)
                mouseMove(grid, x, 100 + i * (data.scrolled + 200) / 20, 10)
            compare(indicator.visible, data.refreshes, "the indicator while pulled")
            mouseRelease(grid, x, 100 + data.scrolled + 200, Qt.LeftButton, Qt.NoModifier, 10)
            if (data.refreshes) {
                tryVerify(() => backend.requestsTo(path) > before, 5000)
            } else {
                verify(backend.settle(), "a later request reached the service")
                compare(backend.requestsTo(path), before)
                verify(!screen.pulling)
            }
            tryVerify(() => !screen.pulling && !indicator.visible, 5000)
            root.width = 1400
        }

        function test_exportShortcutAsksForAFile() {
            const screen = loaded()
            exportSpy.target = screen
            exportSpy.clear()
            keyClick(Qt.Key_E, Qt.ControlModifier)
            compare(exportSpy.count, 1)
            Sales.setSearchText("no such sale")
            keyClick(Qt.Key_E, Qt.ControlModifier)
            compare(exportSpy.count, 1, "nothing to export")
        }

        function test_export_data() {
            return [
                { tag: "written", file: "sales.csv", notice: "Exported 1 sale to sales.csv" },
                { tag: "no folder", file: "missing/folder/sales.csv", notice: "Could not save sales.csv" },
            ]
        }
        function test_export(data) {
            const screen = loaded()
            Sales.setSearchText("lat")
            screen.exportTo("file://" + backend.folderPath() + "/" + data.file)
            const notice = item(host, "noticeText")
            tryVerify(() => notice.text.startsWith(data.notice), 3000, notice.text)
        }
    }
}
