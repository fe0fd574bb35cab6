import QtQuick
import QtQuick.Controls
import QtTest
import Tarnvale.Theme
import Tarnvale.Company
import Tarnvale.Shell

// The company screen in the shell, against the scripted service: counts,
// cards, copying a join code, creating a company, the error view, when the
// companies were brought in and a failed refresh leaving them stale.
Item {
    id: root
    width: 1200
    height: 900

    Component { id: shellComponent; NavigationShell { width: root.width; height: root.height } }
    NoticeHost { id: host }
    TextEdit { id: pasteTarget }

    TestCase {
        name: "CompanyScreen"
        when: windowShown

        readonly property string oneCompany: '[{"id":"c1","name":"Harbour Foods","code":"HJE92MMR"}]'
        // Quay Street: online by its status; Market Hall: last seen long
        // ago; Kiosk: of a company that is not listed.
        readonly property string branches: '[{"id":"b1","name":"Quay Street","companyId":"c1","desktopId":"DT-1","status":"online"},'
            + '{"id":"b2","name":"Market Hall","companyId":"c1","lastSeenAt":"2020-01-01T10:00:00Z"},'
            + '{"id":"b3","name":"Kiosk","companyId":"gone","status":"online","desktopId":"DT-3"}]'

        function item(parent, name) {
            tryVerify(() => findChild(parent, name) !== null, 3000, name)
            return findChild(parent, name)
        }
        function tile(screen, name) { return findChild(item(screen, name), "tileValue").text }

        // The shell on the company screen, once its first refresh (the
        // companies, then one branch list) has been answered.
        function openScreen() {
            const before = backend.requestCount()
            const shell = createTemporaryObject(shellComponent, root)
            App.router.navigate("/company")
            const screen = item(shell, "companyScreen")
            tryVerify(() => screen.visible, 3000)
            tryVerify(() => backend.requestCount() >= before + 2 && !CompanyOverview.loading, 3000)
            tryVerify(() => item(screen, "companyList").visible, 3000)
            return screen
        }

        function init() {
            root.width = 1200
            root.height = 900
            host.hide()
            backend.reply("GET", "/mobile/companies", 200, oneCompany)
            backend.reply("GET", "/mobile/branches", 200, branches)
            // No till sold lately, whatever an earlier case scripted.
            for (const b of ["b1", "b2", "b3"])
                backend.reply("GET", "/sales/branch/" + b, 200, "[]")
        }

        function test_overviewCountsAndCards() {
            const screen = openScreen()
            tryCompare(findChild(item(screen, "branchesTile"), "tileValue"), "text", "3", 3000)
            compare(tile(screen, "companiesTile"), "1")
            // The sales list an earlier case loaded may still count until this one lands.
            tryCompare(findChild(item(screen, "onlineTile"), "tileValue"), "text", "2", 3000)
            tryCompare(findChild(item(screen, "offlineTile"), "tileValue"), "text", "1", 3000)
            const company = item(screen, "companyCard0")
            compare(findChild(company, "companyInitial").text, "H")
            compare(findChild(company, "companyBranchCount").text, "2 branches")
            compare(findChild(company, "joinCode").text, "HJE92MMR")
            verify(findChild(company, "copyCodeButton").enabled)
            const quay = item(screen, "branchCard0")
            compare(findChild(quay, "branchStatus").children[0].text, "Online")
            compare(findChild(quay, "branchDesktop").text, "Desktop DT-1")
            compare(findChild(quay, "branchCompany").text, "Harbour Foods")
            const market = item(screen, "branchCard1")
            compare(findChild(market, "branchStatus").children[0].text, "Offline")
            verify(!findChild(market, "branchDesktop").visible)
            compare(findChild(item(screen, "branchCard2"), "branchCompany").text, "Unknown company")
            verify(!findChild(screen, "noCompanies").visible)
        }

        // A till last seen long ago that sold five minutes ago is live; the
        // sale reaches the screen through the scope's sales list.
        function test_aRecentSaleMakesATillLive() {
            const branches = '[{"id":"b2","name":"Market Hall","companyId":"c1","desktopId":"DT-2","lastSeenAt":"2020-01-01T10:00:00Z"}]'
            backend.reply("GET", "/mobile/branches", 200, branches)
            backend.storeScope("c1", "__all_branches__")
            const at = new Date(Date.now() - 5 * 60000).toISOString()
            backend.reply("GET", "/sales/branch/b2", 200, JSON.stringify([{ id: "s1", total: 12, createdAt: at, branchId: "b2" }]))
            const screen = openScreen()
            // The cards are made again as the figures change: look each time.
            const status = () => {
                const card = findChild(screen, "branchCard0")
                const pill = card ? findChild(card, "branchStatus") : null
                return pill ? pill.children[0].text : ""
            }
            tryVerify(() => status() === "Online", 5000, status())
            compare(findChild(item(screen, "branchCard0"), "branchDesktop").text, "Desktop DT-2 - recent sale")
            compare(tile(screen, "onlineTile"), "1")
        }

        function test_blankNameAndMissingCode() {
            backend.reply("GET", "/mobile/companies", 200, '[{"id":"c7","name":"   "}]')
            backend.reply("GET", "/mobile/branches", 200, '[{"id":"b9","name":"Solo","companyId":"c7"}]')
            const screen = openScreen()
            const company = item(screen, "companyCard0")
            tryCompare(findChild(company, "companyInitial"), "text", "?", 3000)
            compare(findChild(company, "companyBranchCount").text, "1 branch")
            compare(findChild(company, "joinCode").text, "Unavailable")
            verify(!findChild(company, "copyCodeButton").enabled)
        }

        // A company without tills says how to link one; one with tills does not.
        function test_aCompanyWithoutTillsSaysHowToLinkOne_data() {
            return [
                { tag: "with a code", companies: '[{"id":"c1","name":"Harbour Foods","code":"HJE92MMR"}]', branches: "[]",
                  hint: "No tills are linked yet. To link one, open the point-of-sale program on the till and enter "
                        + "the join code HJE92MMR where it asks for a company code." },
                { tag: "without a code", companies: '[{"id":"c1","name":"Harbour Foods"}]', branches: "[]",
                  hint: "No tills are linked yet. The service sent no join code for this company; refresh to ask again." },
                { tag: "with a till", companies: '[{"id":"c1","name":"Harbour Foods","code":"HJE92MMR"}]',
                  branches: '[{"id":"b1","name":"Quay Street","companyId":"c1"}]', hint: "" },
            ]
        }
        function test_aCompanyWithoutTillsSaysHowToLinkOne(data) {
            backend.reply("GET", "/mobile/companies", 200, data.companies)
            backend.reply("GET", "/mobile/branches", 200, data.branches)
            const screen = openScreen()
            const hint = item(item(screen, "companyCard0"), "linkHint")
            tryCompare(hint, "visible", data.hint.length > 0, 3000)
            compare(hint.text, data.hint)
        }

        // Scrolled, the bar shows in the right margin and leaves a gap
        // before the tiles and cards, at every width the window takes.
        function test_scrollBarClearOfTheCards_data() {
            return [ { tag: "wide", width: 1200 }, { tag: "narrow", width: 390 } ]
        }
        function test_scrollBarClearOfTheCards(data) {
            const many = []
            for (let i = 0; i < 12; ++i)
                many.push({ id: "c" + i, name: "Company " + i, code: "CODE000" + i })
            backend.reply("GET", "/mobile/companies", 200, JSON.stringify(many))
            root.width = data.width
            root.height = 600
            const screen = openScreen()
            const list = item(screen, "companyList")
            tryVerify(() => list.contentHeight > list.height * 2, 3000)
            const bar = item(list, "companyScrollBar")
            list.contentY = 400
            tryVerify(() => bar.active || bar.visible, 3000)
            const barLeft = bar.mapToItem(root, 0, 0).x
            compare(bar.mapToItem(root, bar.width, 0).x, list.mapToItem(root, list.width, 0).x)
            for (const name of ["companiesTile", "branchesTile", "companyCard0"]) {
                const shown = item(screen, name)
                const right = shown.mapToItem(root, shown.width, 0).x
                verify(barLeft - right >= 8, name + " ends at " + right + ", the bar starts at " + barLeft)
            }
        }

        function test_copyPutsTheCodeOnTheClipboard() {
            const screen = openScreen()
            const button = findChild(item(screen, "companyCard0"), "copyCodeButton")
            verify(button.enabled)
            mouseClick(button)
            tryCompare(host, "text", "Company code HJE92MMR copied", 3000)
            verify(host.shown)
            pasteTarget.text = ""
            pasteTarget.paste()
            compare(pasteTarget.text, "HJE92MMR")
        }

        function test_nameValidation_data() {
            return [
                { tag: "empty", text: "", message: "Please enter a company name" },
                { tag: "blanks", text: "   ", message: "Please enter a company name" },
                { tag: "one letter in blanks", text: "  a ", message: "Company name is too short" },
            ]
        }

        function test_nameValidation(data) {
            const screen = openScreen()
            mouseClick(item(screen, "createCompanyButton"))
            const sheet = item(screen, "addCompanySheet")
            tryVerify(() => sheet.opened, 3000)
            const field = item(sheet.contentItem, "companyNameField")
            field.text = data.text
            mouseClick(item(sheet.contentItem, "confirmCreateButton"))
            compare(field.errorText, data.message)
            verify(sheet.visible)
            mouseClick(item(sheet.contentItem, "cancelCreateButton"))
            tryVerify(() => !sheet.visible, 3000)
        }

        // The sheet sends the trimmed name; the new company is appended
        // and becomes the scope.
        function test_createCompany() {
            const screen = openScreen()
            tryVerify(() => findChild(screen, "companyCard0") !== null, 3000)
            backend.reply("POST", "/company", 201, '{"id":"c9","name":"Elite Foods","code":"JOIN9999"}', 800)
            backend.reply("GET", "/mobile/branches", 200, '[]')
            mouseClick(item(screen, "addCompanyButton"))
            const sheet = item(screen, "addCompanySheet")
            tryVerify(() => sheet.opened, 3000)
            const field = item(sheet.contentItem, "companyNameField")
            field.text = "  Elite Foods  "
            mouseClick(item(sheet.contentItem, "confirmCreateButton"))
            tryVerify(() => !sheet.visible, 3000)
            compare(field.errorText, "")
            tryVerify(() => backend.lastBody() === '{"name":"Elite Foods"}', 3000, backend.lastBody())
            const created = item(screen, "companyCard1")
            tryCompare(findChild(created, "joinCode"), "text", "JOIN9999", 3000)
            compare(findChild(created, "companyName").text, "Elite Foods")
            tryCompare(Scope, "companyName", "Elite Foods", 3000)
            tryCompare(Scope, "branchId", "__all_branches__", 3000)
            // The switch of every screen to the new company is said.
            tryCompare(host, "text", "Now showing Elite Foods", 3000)
            verify(host.shown)
        }

        function test_failedCreationSwitchesNothingAndSaysNoSwitch() {
            const screen = openScreen()
            tryVerify(() => findChild(screen, "companyCard0") !== null, 3000)
            const scopeBefore = Scope.companyName
            backend.reply("POST", "/company", 500, '{"message":"Workspace limit reached"}')
            mouseClick(item(screen, "addCompanyButton"))
            const sheet = item(screen, "addCompanySheet")
            tryVerify(() => sheet.opened, 3000)
            item(sheet.contentItem, "companyNameField").text = "Elite Foods"
            mouseClick(item(sheet.contentItem, "confirmCreateButton"))
            tryVerify(() => backend.lastBody() === '{"name":"Elite Foods"}', 3000, backend.lastBody())
            tryCompare(CompanyOverview, "errorMessage", "ApiException: Workspace limit reached (Status: 500)", 3000)
            verify(!(host.shown && host.text.startsWith("Now showing")), host.text)
            compare(Scope.companyName, scopeBefore)
            // The failure stays on the screen until a refresh answers well.
            CompanyOverview.refresh(true)
            tryCompare(CompanyOverview, "errorMessage", "", 3000)
        }

        function test_failedRefreshShowsTheErrorAndRetry() {
            backend.reply("GET", "/mobile/companies", 500, '{"message":"Service unavailable"}')
            const shell = createTemporaryObject(shellComponent, root)
            App.router.navigate("/company")
            const screen = item(shell, "companyScreen")
            const error = item(screen, "errorView")
            tryVerify(() => error.visible, 3000)
            verify(item(screen, "errorText").text.indexOf("Service unavailable") >= 0)
            verify(!findChild(screen, "companyList").visible)
            backend.reply("GET", "/mobile/companies", 200, oneCompany)
            mouseClick(item(screen, "retryButton"))
            tryVerify(() => findChild(screen, "companyList").visible, 3000)
            verify(!error.visible)
            tryCompare(findChild(item(screen, "companiesTile"), "tileValue"), "text", "1", 3000)
        }

        // The top bar says when the companies were brought in, and
        // "Updating…" while a refresh runs, whichever started it.
        function test_topBarSaysWhenTheCompaniesWereBroughtIn_data() {
            return [ { tag: "timer" }, { tag: "F5" }, { tag: "refresh button" } ]
        }
        function test_topBarSaysWhenTheCompaniesWereBroughtIn(data) {
            const screen = openScreen()
            const freshness = item(screen, "freshnessText")
            tryVerify(() => /^Updated \d\d:\d\d:\d\d$/.test(freshness.text), 3000, freshness.text)
            verify(!findChild(screen, "scopeChip").visible)
            backend.reply("GET", "/mobile/companies", 200,
                          '[{"id":"c1","name":"Harbour Foods","code":"HJE92MMR"},{"id":"c2","name":"Northside","code":"N2"}]', 600)
            if (data.tag === "timer")
                screen.refreshTimer.triggered()
            else if (data.tag === "F5")
                keyClick(Qt.Key_F5)
            else
                mouseClick(item(screen, "refreshCompaniesButton"))
            tryCompare(freshness, "text", "Updating…", 1000)
            tryCompare(findChild(item(screen, "companiesTile"), "tileValue"), "text", "2", 5000)
            tryVerify(() => /^Updated \d\d:\d\d:\d\d$/.test(freshness.text), 3000, freshness.text)
        }

        // A refresh that fails after the companies were shown keeps them,
        // marked stale with the failure's words and Retry; the next refresh
        // tries again, and the next success takes the mark away.
        function test_aFailedRefreshKeepsTheCompaniesStale_data() {
            return [ { tag: "timer" }, { tag: "F5" }, { tag: "refresh button" } ]
        }
        function test_aFailedRefreshKeepsTheCompaniesStale(data) {
            const screen = openScreen()
            const notice = item(screen, "staleNotice")
            verify(!notice.visible)
            const freshness = item(screen, "freshnessText")
            tryVerify(() => /^Updated /.test(freshness.text), 3000, freshness.text)
            const shownAt = freshness.text
            backend.reply("GET", "/mobile/companies", 503, '{"message":"Service unavailable"}')
            const asked = backend.requestsTo("/api/v1/mobile/companies")
            if (data.tag === "timer")
                screen.refreshTimer.triggered()
            else if (data.tag === "F5")
                keyClick(Qt.Key_F5)
            else
                mouseClick(item(screen, "refreshCompaniesButton"))
            tryVerify(() => notice.visible, 5000)
            const stale = /^Couldn't refresh: ApiException: Service unavailable \(Status: 503\)\. Showing figures from \d\d:\d\d\.$/
            verify(stale.test(item(notice, "staleText").text), item(notice, "staleText").text)
            verify(item(screen, "companyList").visible)
            verify(!item(screen, "errorView").visible)
            compare(tile(screen, "companiesTile"), "1")
            compare(item(item(screen, "companyCard0"), "joinCode").text, "HJE92MMR")
            compare(freshness.text, shownAt)

            // The next tick asks again and, failing, leaves it all standing.
            screen.refreshTimer.triggered()
            tryVerify(() => backend.requestsTo("/api/v1/mobile/companies") >= asked + 2, 3000)
            tryVerify(() => !CompanyOverview.load.busy, 3000)
            verify(notice.visible)
            verify(item(screen, "companyList").visible)

            // Retry, from the keyboard, brings the new list and clears the mark.
            backend.reply("GET", "/mobile/companies", 200,
                          '[{"id":"c1","name":"Harbour Foods","code":"HJE92MMR"},{"id":"c2","name":"Northside","code":"N2"}]')
            const retry = item(notice, "staleRetry")
            retry.forceActiveFocus()
            keyClick(Qt.Key_Space)
            tryCompare(findChild(item(screen, "companiesTile"), "tileValue"), "text", "2", 5000)
            tryVerify(() => !notice.visible, 3000)
            verify(!item(screen, "errorView").visible)
        }

        // The timer keeps refreshing while another destination is in front.
        function test_refreshKeepsRunningBehindOtherScreens() {
            const screen = openScreen()
            App.router.navigate("/settings")
            tryVerify(() => !screen.visible, 3000)
            backend.reply("GET", "/mobile/companies", 200,
                          '[{"id":"c1","name":"Harbour Foods","code":"HJE92MMR"},{"id":"c2","name":"Northside","code":"N2"}]')
            verify(screen.refreshTimer.running)
            screen.refreshTimer.triggered()
            tryCompare(findChild(item(screen, "companiesTile"), "tileValue"), "text", "2", 3000)
        }
    }
}
