import QtQuick
import QtTest
import Tarnvale.Theme
import Tarnvale.App

// Every screen's pictures (icons, the logo) are drawn from at least as
// many pixels as they cover: crisp at a device pixel ratio of 2 as at 1.
// CTest runs this file a second time with QT_SCALE_FACTOR=2.
Item {
    id: root
    width: 1200
    height: 800

    Component { id: screensComponent; Screens {} }

    TestCase {
        name: "Crisp"
        when: windowShown

        function initTestCase() {
            backend.reply("GET", "/mobile/companies", 200, '[{"id":"c1","name":"Harbour Foods","code":"HJE92MMR"}]')
            backend.reply("GET", "/mobile/branches", 200, '[{"id":"b1","name":"Quay Street","companyId":"c1"}]')
            backend.storeScope("c1", "b1")
        }

        function test_everyScreen() {
            const ratio = Number(qtScaleFactor())
            const screens = createTemporaryObject(screensComponent, root, { width: root.width, height: root.height })
            const shown = []
            for (const route of ["/splash", "/login", "/signup", "/company-selection", "/dashboard", "/sales",
                                 "/expenses", "/sessions", "/company", "/settings"]) {
                App.router.navigate(route)
                tryVerify(() => screens.currentItem !== null && !screens.busy, 3000, route)
                wait(300)
                tryVerify(() => backend.loadingImages(screens) === 0, 3000, route + ": every image loaded")
                compare(backend.blurredImages(screens).join("\n"), "", route + " at ratio " + ratio)
                shown.push(route)
            }
            compare(shown.length, 10)
            App.router.navigate("/login")
        }

        function qtScaleFactor() { return backend.devicePixelRatio(root) }
    }
}
