import QtQuick
import QtQuick.Controls
import QtTest
import Tarnvale.Theme
import Tarnvale.Settings
import Tarnvale.Shell
import Tarnvale.Dashboard

// Home's figures against the period before, through the shell and the
// router, over a scripted service that answers the current window and the
// one before it differently.
Item {
    id: root
    width: 1200
    height: 900

    Component { id: shellComponent; NavigationShell { width: root.width; height: root.height } }

    TestCase {
        name: "DashboardCompare"
        when: windowShown

        readonly property string summaryPath: "/analytics/summary/branch/b1"
        readonly property string salesPath: "/sales/branch/b1"

        function item(parent, name) {
            tryVerify(() => findChild(parent, name) !== null, 3000, name)
            return findChild(parent, name)
        }
        function openDashboard() {
            App.router.navigate("/dashboard")
            const shell = createTemporaryObject(shellComponent, root)
            return item(shell, "dashboardScreen")
        }
        function settle() {
            tryVerify(() => !Dashboard.refreshing && [Dashboard.summaryLoad, Dashboard.chartLoad, Dashboard.productsLoad]
                          .every(l => !l.busy && l.status !== LoadState.Loading), 5000)
        }
        function summaryBody(f, count) {
            return JSON.stringify({ data: { financials: f, stats: { sales_count: count } } })
        }
        function salesBody(sales) { return JSON.stringify({ data: { sales: sales } }) }
        function scriptRest() {
            backend.reply("GET", "/analytics/top-products/branch/b1", 200, '{"data":{"products":[]}}')
            backend.reply("GET", salesPath, 200, salesBody([]))
        }
        // The day before the business day of now, as the tooltips write it.
        function dayBeforeText() {
            const now = new Date()
            const start = new Date(now.getFullYear(), now.getMonth(), now.getDate(), Preferences.startHour)
            if (now < start)
                start.setDate(start.getDate() - 1)
            start.setDate(start.getDate() - 1)
            return Qt.formatDate(start, "MMM dd, yyyy")
        }
        // How the tooltips write the period before: the day before until the
        // time it was asked at (this minute or the one before), or all of it
        // when nothing came of it.
        function earlierDates(cut) {
            if (!cut)
                return ["The period before (" + dayBeforeText() + "): "]
            const now = new Date()
            return [now, new Date(now.getTime() - 60000)].map(
                t => "The period before (" + dayBeforeText() + ", until " + Qt.formatTime(t, "hh:mm AP") + "): ")
        }
        function badgeOf(screen, name) {
            return name === "netSalesCard" ? item(screen, "netSalesChange") : findChild(item(screen, name), "changeBadge")
        }
        function shown(screen, name) { return findChild(badgeOf(screen, name), "changeText") }
        // Green, red or grey, as the owner sees the text.
        function toneOf(colour) {
            if (colour.g > colour.r * 1.5 && colour.g > colour.b)
                return "green"
            if (colour.r > colour.g * 1.5 && colour.r > colour.b)
                return "red"
            return "grey"
        }

        function test_1_figuresAgainstThePeriodBefore_data() {
            const now = { subtotal: 1000, gst_amount: 160, service_charges: 50, other_charges: 10,
                          discount_amount: 100, total_refund: 20 }
            return [
                { tag: "better and worse, lower refunds better",
                  before: summaryBody({ subtotal: 800, discount_amount: 100, total_refund: 40 }, 15), status: 200,
                  figures: { netSalesCard: ["↑ 66.7%", "green", "660.00"], ordersTile: ["↓ 20.0%", "red", "15"],
                             subtotalTile: ["↑ 25.0%", "green", "800.00"], discountsTile: ["0.0%", "grey", "100.00"],
                             refundsTile: ["↓ 50.0%", "green", "40.00"] }, now: now },
                { tag: "higher discounts and refunds worse",
                  before: summaryBody({ subtotal: 1000, discount_amount: 80, total_refund: 10 }, 12), status: 200,
                  figures: { netSalesCard: ["↑ 20.9%", "green", "910.00"], ordersTile: ["0.0%", "grey", "12"],
                             subtotalTile: ["0.0%", "grey", "1,000.00"], discountsTile: ["↑ 25.0%", "red", "80.00"],
                             refundsTile: ["↑ 100%", "red", "10.00"] }, now: now },
                { tag: "nothing before",
                  before: summaryBody({}, 0), status: 200,
                  figures: { netSalesCard: ["--", "grey", "0.00"], ordersTile: ["--", "grey", "0"],
                             subtotalTile: ["--", "grey", "0.00"], discountsTile: ["--", "grey", "0.00"],
                             refundsTile: ["--", "grey", "0.00"] }, now: now },
                { tag: "the period before failed",
                  before: '{"message":"Summary is down"}', status: 500,
                  figures: { netSalesCard: ["--", "grey", null], ordersTile: ["--", "grey", null],
                             subtotalTile: ["--", "grey", null], discountsTile: ["--", "grey", null],
                             refundsTile: ["--", "grey", null] }, now: now },
            ]
        }

        function test_1_figuresAgainstThePeriodBefore(data) {
            backend.storeScope("c1", "b1")
            scriptRest()
            backend.replyByPeriod("GET", summaryPath, summaryBody(data.now, 12), data.before, 0, data.status)
            const screen = openDashboard()
            backend.loadAfresh()
            tryCompare(item(screen, "netSalesText"), "text", "1,100.00", 3000)
            let dates = ""
            for (const name in data.figures) {
                const [text, tone, earlier] = data.figures[name]
                tryCompare(shown(screen, name), "text", text, 3000, name)
                compare(toneOf(shown(screen, name).color), tone, name)
                const card = item(screen, name)
                const tips = earlierDates(earlier !== null).map(
                    d => card.tip + "\n" + d + (earlier === null ? "not available" : earlier))
                tryVerify(() => tips.includes(card.ToolTip.text), 3000, name + ": " + card.ToolTip.text)
                const tip = card.ToolTip.text
                dates = tip.split("\n")[1].split("): ")[0] + "): "
                // Read out as well: the change, then the figure of the period before.
                const badge = badgeOf(screen, name)
                verify(/^(Up|Down) [0-9.>%a-z ]+ on the period before$|^Level with the period before$|^No figure of the period before to compare with$/
                       .test(badge.Accessible.name), badge.Accessible.name)
                compare(badge.Accessible.description, tip.split("\n")[1])
            }
            // Hovering a tile shows its definition and the period before.
            const orders = item(screen, "ordersTile")
            mouseMove(orders, orders.width / 2, orders.height / 2)
            tryVerify(() => orders.ToolTip.toolTip.visible, 3000)
            const lines = orders.ToolTip.toolTip.text.split("\n")
            compare(lines[0], orders.tip)
            compare(lines[1], dates + (data.figures.ordersTile[2] === null ? "not available" : data.figures.ordersTile[2]))
            mouseMove(root, 1, 1)
            settle()
        }

        // The period before is asked only once the current figures are in,
        // and a slow answer for it holds nothing up.
        function test_2_theCurrentFiguresComeFirst() {
            backend.storeScope("c1", "b1")
            scriptRest()
            backend.replyByPeriod("GET", summaryPath, summaryBody({ subtotal: 300 }, 3),
                                  summaryBody({ subtotal: 200 }, 2), 1500, 200, 600)
            const screen = openDashboard()
            backend.loadAfresh()
            const before = backend.requestsBefore(summaryPath)
            tryVerify(() => Dashboard.summaryLoad.busy, 3000)
            let early = 0
            while (Dashboard.summaryLoad.busy) {
                if (backend.requestsBefore(summaryPath) > before)
                    ++early
                wait(20)
            }
            compare(early, 0, "nothing of the period before while the figures load")
            compare(item(screen, "netSalesText").text, "300.00")
            // Shown while the period before is still on its way.
            tryVerify(() => backend.requestsBefore(summaryPath) === before + 1, 3000)
            compare(shown(screen, "subtotalTile").text, "--")
            verify(item(screen, "subtotalTile").ToolTip.text.endsWith("): loading"), item(screen, "subtotalTile").ToolTip.text)
            tryCompare(shown(screen, "subtotalTile"), "text", "↑ 50.0%", 4000)
            // A refresh brings in both again, the period before after the rest.
            backend.replyByPeriod("GET", summaryPath, summaryBody({ subtotal: 300 }, 3), summaryBody({ subtotal: 400 }, 2), 0, 200, 300)
            keyClick(Qt.Key_F5)
            tryCompare(shown(screen, "subtotalTile"), "text", "↓ 25.0%", 4000)
            compare(toneOf(shown(screen, "subtotalTile").color), "red")
            settle()
        }

        // The chart card's toggle shows the period before's buckets over the
        // same hours, asks for its sales only while on, and is remembered.
        function test_3_chartOfThePeriodBefore() {
            backend.storeScope("c1", "b1")
            backend.reply("GET", "/analytics/top-products/branch/b1", 200, '{"data":{"products":[]}}')
            backend.reply("GET", summaryPath, 200, summaryBody({ subtotal: 250 }, 1))
            const now = new Date()
            const dayAgo = new Date(now.getTime() - 24 * 3600 * 1000)
            const eightDaysAgo = new Date(now.getTime() - 8 * 24 * 3600 * 1000)
            backend.replyByPeriod("GET", salesPath,
                                  salesBody([{ _id: "s1", created_at: now.toISOString(), total: 250 }]),
                                  salesBody([{ _id: "s0", created_at: dayAgo.toISOString(), total: 400 },
                                             { _id: "s8", created_at: eightDaysAgo.toISOString(), total: 70 },
                                             { _id: "s9", created_at: now.toISOString(), total: 999 }]))
            const screen = openDashboard()
            backend.loadAfresh()
            const painter = item(screen, "chartPainter")
            tryVerify(() => painter.totals.indexOf(250) >= 0, 3000)
            settle()
            const toggle = item(screen, "periodBeforeSwitch")
            verify(!toggle.checked)
            compare(painter.earlierTotals.length, 0)
            compare(backend.requestsBefore(salesPath), 0, "nothing asked while the toggle is off")

            // From the keyboard: the switch takes Space.
            toggle.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
            tryVerify(() => toggle.checked && backend.chartPeriodBeforeStored(), 3000)
            tryVerify(() => painter.earlierTotals.length === painter.totals.length, 4000)
            compare(backend.requestsBefore(salesPath), 1)
            const hour = painter.totals.indexOf(250)
            // The same hour a day before; the sales outside that day are not counted.
            compare(painter.earlierTotals[hour], 400)
            compare(painter.earlierTotals.reduce((a, b) => a + b, 0), 400)

            // A refresh reads the current sales again, not the past ones.
            const current = backend.requestsTo(salesPath)
            keyClick(Qt.Key_F5)
            tryVerify(() => backend.requestsTo(salesPath) > current, 3000)
            settle()
            compare(backend.requestsBefore(salesPath), 1)
            compare(painter.earlierTotals[hour], 400)
            // So do the live ticks.
            backend.tickEvery(250)
            Preferences.setAutoRefresh(true)
            const ticked = backend.requestsTo(salesPath)
            tryVerify(() => backend.requestsTo(salesPath) >= ticked + 2, 4000)
            Preferences.setAutoRefresh(false)
            backend.tickEvery(10000)
            settle()
            compare(backend.requestsBefore(salesPath), 1)
            compare(painter.earlierTotals[hour], 400)
            // A new range reads them for the new window: eight days ago is
            // the sixth of the seven days before the last seven.
            Preferences.setPeriodAt(1)
            tryVerify(() => backend.requestsBefore(salesPath) === 2, 4000)
            tryVerify(() => painter.earlierTotals.length === 7 && painter.earlierTotals[5] === 70, 4000,
                      JSON.stringify(painter.earlierTotals))
            compare(painter.earlierTotals.reduce((a, b) => a + b, 0), 70)
            Preferences.setPeriodAt(0)
            tryVerify(() => backend.requestsBefore(salesPath) === 3, 4000)
            settle()

            mouseClick(toggle)
            tryVerify(() => !toggle.checked && !backend.chartPeriodBeforeStored(), 3000)
            tryCompare(painter.earlierTotals, "length", 0, 3000)
            // Off: a new range asks nothing of the period before.
            backend.loadAfresh()
            settle()
            wait(200)
            compare(backend.requestsBefore(salesPath), 3)
        }
    }
}
