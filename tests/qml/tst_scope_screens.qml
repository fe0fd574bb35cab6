import QtQuick
import QtTest
import Tarnvale.Theme
import Tarnvale.Company
import Tarnvale.Shell

// The company selection screen and the "Company & Branch" panel against a
// scripted service.
Item {
    id: root
    width: 900
    height: 900

    Component { id: selectionComponent; CompanySelectionScreen { anchors.fill: parent } }
    Component { id: panelComponent; ScopePanel {} }
    NoticeHost { id: host }

    readonly property string twoCompanies: '[{"id":"c1","name":"Harbour Foods","code":"HJE92MMR"},{"_id":"c2","name":"Northside Bakery"}]'
    readonly property string c1Branches: '[{"id":"b1","name":"Quay Street","companyId":"c1","desktopId":"DT-1","status":"online"},{"_id":"b2","name":"Market Hall","companyId":"c1"}]'

    TestCase {
        name: "ScopeScreens"
        when: windowShown

        function item(parent, name) {
            tryVerify(() => findChild(parent, name) !== null, 3000, name)
            return findChild(parent, name)
        }

        function init() {
            Scope.clearCompany()
            backend.reply("GET", "/mobile/companies", 200, root.twoCompanies)
            backend.reply("GET", "/mobile/branches", 200, root.c1Branches)
        }

        function test_companyThenBranchThenContinue() {
            const screen = createTemporaryObject(selectionComponent, root)
            mouseClick(item(screen, "company0"))
            tryVerify(() => Scope.hasCompany && !Scope.loading, 3000)
            // A first choice stores all branches: the scope is complete at once.
            verify(Scope.allBranches)
            verify(item(screen, "continueButton").visible)
            mouseClick(item(screen, "branch0"))
            tryVerify(() => Scope.branchName === "Quay Street", 3000)
            compare(Scope.label, "Harbour Foods - Quay Street")
            compare(findChild(item(screen, "branch0"), "badgeText").text, "Online")
            compare(findChild(item(screen, "branch1"), "badgeText").text, "Offline")
            // The back button shows with the branches: clicked once laid out.
            const back = item(screen, "backToCompanies")
            tryVerify(() => back.visible && back.width > 0, 3000)
            waitForRendering(back)
            mouseClick(back)
            tryVerify(() => !Scope.hasCompany, 3000)
            verify(item(screen, "companyList").visible)
            mouseClick(item(screen, "company0"))
            tryVerify(() => Scope.hasCompany && !Scope.loading, 3000)
            mouseClick(item(screen, "continueButton"))
            compare(App.router.location, "/dashboard")
        }

        function test_failureShowsRetry() {
            backend.reply("GET", "/mobile/companies", 500, '{"message":"Service asleep"}')
            const screen = createTemporaryObject(selectionComponent, root)
            tryVerify(() => item(screen, "errorView").visible, 3000)
            compare(Scope.errorMessage, "ApiException: Service asleep (Status: 500)")
            backend.reply("GET", "/mobile/companies", 200, root.twoCompanies)
            const before = backend.requestCount()
            const retry = item(screen, "retryButton")
            mouseClick(retry)
            tryVerify(() => backend.requestCount() > before && !Scope.loading, 3000)
            compare(Scope.errorMessage, "")
            verify(!item(screen, "errorView").visible)
        }

        // The panel says why it has nothing to offer, and Retry recovers.
        function test_panelShowsAFailedLoad() {
            backend.reply("GET", "/mobile/companies", 503, '{"message":"Service asleep"}')
            Scope.loadCompanies()
            tryVerify(() => !Scope.loading && Scope.errorMessage.length > 0, 3000)
            const panel = createTemporaryObject(panelComponent, root)
            panel.open()
            tryVerify(() => panel.opened, 3000)
            const error = item(panel.contentItem, "scopeError")
            tryVerify(() => error.visible, 3000)
            compare(item(panel.contentItem, "scopeErrorText").text, "ApiException: Service asleep (Status: 503)")
            backend.reply("GET", "/mobile/companies", 200, root.twoCompanies)
            mouseClick(item(panel.contentItem, "scopeRetry"))
            tryVerify(() => findChild(panel.contentItem, "companyRow1") !== null && !Scope.loading, 3000)
            verify(!error.visible)
            compare(findChild(panel.contentItem, "companyRow1").title, "Northside Bakery")
        }

        function test_panelChoicesAndNotices() {
            const panel = createTemporaryObject(panelComponent, root)
            panel.open()
            tryVerify(() => panel.opened, 3000)
            tryVerify(() => Scope.hasCompanies && !Scope.loading, 3000)
            mouseClick(item(panel.contentItem, "companyRow1"))
            tryVerify(() => Scope.companyName === "Northside Bakery" && !Scope.loading, 3000)
            tryCompare(host, "text", "Selected Northside Bakery", 3000)
            verify(panel.visible) // a company choice keeps the panel open
            // The notice is drawn over the open panel, where the owner sees it:
            // in the window's overlay, above the panel, over its lower part.
            tryVerify(() => host.showing, 3000) // it fades in
            let layer = panel.contentItem
            while (layer && layer.parent !== host.parent)
                layer = layer.parent
            verify(layer !== null, "the notice is in the panel's layer")
            verify(host.z > layer.z, "above the panel")
            const bar = findChild(host, "notice")
            const barMiddle = bar.mapToItem(null, bar.width / 2, bar.height / 2)
            const sheet = panel.contentItem.mapToItem(null, 0, 0)
            verify(barMiddle.y > sheet.y, "the notice lies over the panel")
            const row = item(panel.contentItem, "branchRow1")
            tryVerify(() => row.visible && row.height > 0, 3000)
            waitForRendering(panel.contentItem) // the sheet grows to its new content
            mouseClick(row)
            tryVerify(() => !panel.visible, 3000)
            tryCompare(host, "text", "Showing data for Market Hall", 3000)
            verify(host.shown)
        }
    }
}
