import QtQuick
import QtTest
import Tarnvale.Theme
import Tarnvale.Shell
import Tarnvale.Auth
import Tarnvale.Sales
import Tarnvale.Expenses

// What the service sends is shown as the text it is, never as markup, and
// a page in place of a list is a failure, not an empty day.
Item {
    id: root
    width: 1200
    height: 900

    Component { id: shellComponent; NavigationShell { width: root.width; height: root.height } }
    Component { id: signInComponent; SignInScreen { anchors.fill: parent } }
    NoticeHost { id: host }

    TestCase {
        name: "ServiceText"
        when: windowShown

        // A gateway's error page, with markup that would draw a heading,
        // a link and an image from elsewhere.
        readonly property string page: "<html><body><h1>502 Bad Gateway</h1><a href='http://elsewhere.example/'>more</a>"
            + "<img src='http://elsewhere.example/logo.png'></body></html>"

        function item(parent, name) {
            tryVerify(() => findChild(parent, name) !== null, 3000, name)
            return findChild(parent, name)
        }
        // The text as drawn: plain, so one line of markup characters.
        function verifyPlain(label, expected) {
            compare(label.textFormat, Text.PlainText)
            compare(label.text, expected)
        }

        function initTestCase() { backend.storeScope("c1", "b1") }
        function init() { host.hide() }

        function test_errorPageOnADataScreen() {
            backend.replyAs("GET", "/expenses/branch/b1", 502, page, "text/html")
            const shell = createTemporaryObject(shellComponent, root)
            App.router.navigate("/expenses")
            const screen = item(shell, "expensesScreen")
            Expenses.load.reload()
            const error = item(screen, "expensesError")
            tryVerify(() => error.visible, 5000)
            verifyPlain(item(screen, "expensesErrorText"), page)
            verify(item(screen, "retryButton").visible)
        }

        function test_errorPageOnSignIn() {
            backend.replyAs("POST", "/auth/login", 502, page, "text/html")
            const screen = createTemporaryObject(signInComponent, root)
            findChild(screen, "emailField").text = "owner@example.com"
            findChild(screen, "passwordField").text = "secret1"
            mouseClick(findChild(screen, "loginButton"))
            tryCompare(host, "text", page, 3000)
            verifyPlain(findChild(host, "noticeText"), page)
        }

        // A page where the day's sales were asked for fails the load with
        // Retry; "No sales found" would say the day was empty.
        function test_pageInPlaceOfSales() {
            backend.replyAs("GET", "/sales/branch/b1", 200, page, "text/html")
            const shell = createTemporaryObject(shellComponent, root)
            App.router.navigate("/sales")
            const screen = item(shell, "salesScreen")
            Sales.load.reload()
            tryVerify(() => item(screen, "salesError").visible, 5000)
            verify(!findChild(screen, "salesEmpty").visible)
            verifyPlain(item(screen, "salesErrorText"),
                        "ApiException: The service sent an answer that could not be read (Status: null)")

            backend.reply("GET", "/sales/branch/b1", 200, "[]")
            mouseClick(item(screen, "retryButton"))
            tryVerify(() => findChild(screen, "salesEmpty").visible, 5000)
        }
    }
}
