import QtQuick
import QtTest
import Tarnvale.Theme
import Tarnvale.Shell
import Tarnvale.Company
import Tarnvale.Auth

// Every data screen under a misbehaving service, through the shell and the
// router: each bad answer fails the load with a plain, bounded text and
// "Retry" (never an empty day), or, once figures were shown, keeps them
// marked stale with the same text; the owner's scope stays stored, and
// Retry recovers once the service answers well.
Item {
    id: root
    width: 1200
    height: 1800 // the whole home page, top products included, in view

    Component { id: shellComponent; NavigationShell { width: root.width; height: root.height } }
    Component { id: signInComponent; SignInScreen { anchors.fill: parent } }
    NoticeHost { id: host }

    TestCase {
        name: "BadAnswers"
        when: windowShown

        // Each screen: where it lives, what it asks, where its failure
        // shows, a good answer, and what that answer shows.
        readonly property var screens: [
            { name: "sales", route: "/sales", screen: "salesScreen", path: "/sales/branch/b1",
              error: "salesError", text: "salesErrorText", retry: "retryButton", good: "[]", shows: "salesEmpty" },
            { name: "expenses", route: "/expenses", screen: "expensesScreen", path: "/expenses/branch/b1",
              error: "expensesError", text: "expensesErrorText", retry: "retryButton", good: "[]",
              shows: "expensesEmpty", messageOnly: true },
            { name: "sessions", route: "/sessions", screen: "sessionsScreen", path: "/shifts/branch/b1",
              error: "sessionsError", text: "sessionsErrorText", retry: "retryButton", good: "[]",
              shows: "sessionsEmpty" },
            { name: "summary", route: "/dashboard", screen: "dashboardScreen", path: "/analytics/summary/branch/b1",
              error: "summaryError", text: "errorText", retry: "retryButton",
              good: JSON.stringify({ data: { financials: { subtotal: 12 }, stats: {} } }), shows: "netSalesCard" },
            { name: "products", route: "/dashboard", screen: "dashboardScreen",
              path: "/analytics/top-products/branch/b1", error: "productsError", text: "errorText",
              retry: "retryButton", good: JSON.stringify({ data: { products: [] } }), shows: "productsEmpty" },
        ]

        // Each bad answer: how to script it, and the message and status of
        // the failure shown (a check of the text for the bounded page).
        readonly property var kinds: [
            { tag: "a page in place of the data", script: (m, p) => backend.replyAs(m, p, 200, "<h1>Hello</h1>", "text/html"),
              message: "The service sent an answer that could not be read" },
            { tag: "not JSON though declared so", script: (m, p) => backend.reply(m, p, 200, "{\"sales\": [1, 2"),
              message: "The service sent an answer that could not be read" },
            { tag: "nested past any depth", script: (m, p) => backend.reply(m, p, 200, "[".repeat(5000) + "]".repeat(5000)),
              message: "The service sent an answer that could not be read" },
            { tag: "connection reset halfway", script: (m, p) => backend.misbehave(m, p, "cut", 200,
                  JSON.stringify({ data: { sales: [], products: [], financials: {}, stats: {} }, padding: "x".repeat(4000) })),
              message: "No internet connection or unknown error" },
            { tag: "connection dropped", script: (m, p) => backend.misbehave(m, p, "reset"),
              message: "No internet connection or unknown error" },
            { tag: "never answers", script: (m, p) => backend.misbehave(m, p, "hang"), message: "Connection timeout" },
            { tag: "trickles", script: (m, p) => backend.misbehave(m, p, "trickle", 200, "[" + " ".repeat(200) + "]"),
              message: "Connection timeout" },
            { tag: "429 with Retry-After", script: (m, p) => backend.replyWithHeader(m, p, 429,
                  JSON.stringify({ message: "Too many requests, slow down" }), "Retry-After", "30"),
              message: "Too many requests, slow down", status: 429 },
            { tag: "503 without a word", script: (m, p) => backend.replyWithHeader(m, p, 503, "", "Retry-After", "120"),
              message: "Server error", status: 503 },
            { tag: "a 50 MB error page", script: (m, p) => backend.replyLargePage(m, p, 502, 50 * 1024 * 1024),
              check: t => t.indexOf("<html><body><h1>Bad Gateway</h1>xxx") >= 0 && t.indexOf("xxx…") > 0
                          && t.length < 500 },
        ]

        function item(parent, name) {
            tryVerify(() => findChild(parent, name) !== null, 3000, name)
            return findChild(parent, name)
        }
        // Good answers everywhere, so that only the screen under test fails.
        function answerWell() {
            for (const s of screens)
                backend.reply("GET", s.path, 200, s.good)
        }

        function initTestCase() {
            backend.storeScope("c1", "b1")
            backend.reply("GET", "/mobile/companies", 200, JSON.stringify([{ _id: "c1", name: "Harbour Foods" }]))
            backend.reply("GET", "/mobile/branches", 200, JSON.stringify([{ _id: "b1", name: "Quay Street" }]))
            backend.shortTimeouts(1500)
        }
        function cleanupTestCase() { backend.shortTimeouts(0) }

        function test_badAnswer_data() {
            const rows = []
            for (const s of screens)
                for (const k of kinds)
                    rows.push({ tag: s.name + ": " + k.tag, screen: s, kind: k })
            return rows
        }
        // The words a failure of `kind` shows on screen `s`, checked.
        function checkFailureText(text, s, k) {
            if (k.check)
                return k.check(text)
            const status = k.status === undefined ? "null" : String(k.status)
            return text === (s.messageOnly ? k.message : "ApiException: " + k.message + " (Status: " + status + ")")
        }
        function test_badAnswer(data) {
            const s = data.screen
            const k = data.kind
            answerWell()
            App.router.navigate(s.route)
            const shell = createTemporaryObject(shellComponent, root)
            const screen = item(shell, s.screen)
            mouseClick(item(screen, "refreshButton"))
            tryVerify(() => findChild(screen, s.shows) !== null && findChild(screen, s.shows).visible, 8000,
                      "the figures are shown")
            const freshness = item(screen, "freshnessText")
            tryVerify(() => /^Updated \d\d:\d\d:\d\d$/.test(freshness.text), 8000, freshness.text)

            // A refresh that meets the bad answer keeps the figures, marked stale.
            data.kind.script("GET", s.path)
            mouseClick(item(screen, "refreshButton"))
            const notice = item(screen, "staleNotice")
            tryVerify(() => notice.visible, 8000, "the figures are marked stale")
            const staleText = item(notice, "staleText")
            compare(staleText.textFormat, Text.PlainText)
            const stale = /^Couldn't refresh: ([^]*)\. Showing figures from \d\d:\d\d\.$/.exec(staleText.text)
            verify(stale !== null, staleText.text)
            verify(checkFailureText(stale[1], s, k), stale[1])
            verify(findChild(screen, s.shows).visible, "the figures stay")
            tryVerify(() => /^Updated \d\d:\d\d:\d\d$/.test(freshness.text), 8000, freshness.text)
            verify(!findChild(screen, s.error).visible)

            // A new business day start meets it with nothing to show: the error view.
            backend.loadAfresh()
            const error = item(screen, s.error)
            tryVerify(() => error.visible, 8000, "the failure is shown")
            const label = item(error, s.text)
            compare(label.textFormat, Text.PlainText)
            tryVerify(() => checkFailureText(label.text, s, k), 8000, label.text)
            verify(!findChild(screen, s.shows) || !findChild(screen, s.shows).visible, "no empty day")
            verify(!notice.visible)
            compare(Scope.branchId, "b1") // the owner's scope is kept

            backend.reply("GET", s.path, 200, s.good)
            mouseClick(item(error, s.retry))
            tryVerify(() => findChild(screen, s.shows) !== null && findChild(screen, s.shows).visible, 8000,
                      "Retry recovers")
            verify(!error.visible)
            verify(!notice.visible)
        }

        // Sign-in meets the same answers: its notice gives the failure's
        // message, and the owner's typed e-mail stays in its field.
        function test_signIn_data() {
            return kinds.map(k => ({ tag: k.tag, kind: k }))
        }
        function test_signIn(data) {
            host.hide()
            data.kind.script("POST", "/auth/login")
            const screen = createTemporaryObject(signInComponent, root)
            findChild(screen, "emailField").text = "owner@example.com"
            findChild(screen, "passwordField").text = "secret1"
            mouseClick(findChild(screen, "loginButton"))
            const k = data.kind
            if (k.check)
                tryVerify(() => k.check(host.text), 8000, host.text)
            else
                tryCompare(host, "text", k.message, 8000)
            compare(findChild(host, "noticeText").textFormat, Text.PlainText)
            compare(findChild(screen, "emailField").text, "owner@example.com")
            tryVerify(() => findChild(screen, "loginButton").enabled, 3000)
        }
    }
}
