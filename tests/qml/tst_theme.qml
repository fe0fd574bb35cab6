import QtQuick
import QtQuick.Controls
import QtTest
import Tarnvale.Theme

// The theme and the styled controls every screen builds on.
Item {
    id: root
    width: 600
    height: 400

    Component {
        id: buttonComponent
        RaisedButton { text: "Sign In"; width: 300 }
    }
    Component {
        id: spinnerComponent
        Spinner { size: 40; stroke: 4; color: "#ef4444"; running: false }
    }
    Component {
        id: lazyComponent
        LazyPopup {
            sourceComponent: Drawer { objectName: "lazyPopup"; edge: Qt.BottomEdge; width: 100; height: 60 }
        }
    }
    Component {
        id: fieldComponent
        AppTextField { label: "Email"; width: 300 }
    }

    TestCase {
        name: "Theme"
        when: windowShown

        function test_fixedRoles() {
            compare(Theme.primary.toString(), "#1e3a8a")
            compare(Theme.secondary.toString(), "#10b981")
            compare(Theme.surface.toString(), "#ffffff")
            compare(Theme.error.toString(), "#ef4444")
            compare(Theme.background.toString(), "#f8fafc")
        }

        function test_typeScale() {
            const f = Theme.font(Theme.titleMedium)
            compare(f.family, "Inter")
            compare(f.pixelSize, 16)
            compare(f.weight, 500)
            compare(Theme.font(Theme.bodyLarge, 700).weight, 700)
        }

        function test_buttonIsFullHeightAndSpinsWhileLoading() {
            const button = createTemporaryObject(buttonComponent, root)
            compare(button.height, 56)
            verify(button.enabled)
            const spinner = findChild(button, "buttonSpinner")
            verify(!spinner.visible)
            button.loading = true
            verify(!button.enabled)
            verify(spinner.visible)
            let clicked = 0
            button.clicked.connect(() => clicked++)
            mouseClick(button)
            compare(clicked, 0)
        }

        function test_fieldLabelFloatsWithFocusOrText() {
            const field = createTemporaryObject(fieldComponent, root)
            verify(!field.floating)
            field.forceActiveFocus()
            verify(field.floating)
            compare(field.background.border.width, 2)
            compare(field.background.border.color.toString(), "#1e3a8a")
            root.forceActiveFocus()
            verify(!field.floating)
            compare(field.background.border.width, 1)
            compare(field.background.border.color.toString(), "#e2e8f0")
            field.text = "a@b.c"
            verify(field.floating)
            field.errorText = "Please enter your email"
            compare(field.background.border.color.toString(), "#ef4444")
            verify(findChild(field, "fieldError").visible)
        }

        function test_iconSourceCarriesNameAndColour() {
            const icon = Qt.createQmlObject('import Tarnvale.Theme; Icon { name: "close"; color: "#10B981"; size: 20 }', root)
            compare(icon.source.toString(), "image://icons/close/10b981")
            compare(icon.width, 20)
            tryCompare(icon, "status", Image.Ready)
            icon.destroy()
        }

        // Shown once, an icon is drawn at once in a new colour or size, so
        // it never blanks meanwhile.
        function test_iconStaysDrawnThroughAChange() {
            const icon = Qt.createQmlObject('import Tarnvale.Theme; Icon { name: "close"; color: "#123456"; size: 20 }', root)
            tryCompare(icon, "status", Image.Ready)
            icon.color = "#654321"
            compare(icon.status, Image.Ready)
            icon.size = 23
            compare(icon.status, Image.Ready)
            icon.destroy()
        }
        // Three quarters of a ring from three o'clock, clockwise: the
        // quarter from twelve to three stays open, and so does the middle.
        function test_spinnerDrawsThreeQuartersOfARing_data() {
            const at = degrees => {
                const a = degrees * Math.PI / 180
                return { x: Math.round(20 + 18 * Math.cos(a)), y: Math.round(20 + 18 * Math.sin(a)) }
            }
            return [
                { tag: "right", point: at(10), drawn: true },
                { tag: "bottom", point: at(90), drawn: true },
                { tag: "left", point: at(180), drawn: true },
                { tag: "top, just before twelve", point: at(260), drawn: true },
                { tag: "between twelve and three", point: at(315), drawn: false },
                { tag: "middle", point: { x: 20, y: 20 }, drawn: false },
            ]
        }
        function test_spinnerDrawsThreeQuartersOfARing(data) {
            const spinner = createTemporaryObject(spinnerComponent, root)
            waitForRendering(spinner)
            const image = grabImage(spinner)
            const pixel = image.pixel(data.point.x, data.point.y)
            compare(Qt.colorEqual(pixel, "#ef4444"), data.drawn, data.tag + ": " + pixel)
        }

        // Asked to open before it is made, the popup is made there and then.
        function test_lazyPopupOpensAtOnce() {
            const holder = createTemporaryObject(lazyComponent, root)
            holder.open()
            verify(holder.item !== null)
            compare(holder.item.objectName, "lazyPopup")
            // Shown over the window, as a popup declared in the screen is.
            tryVerify(() => holder.item.opened, 3000)
            compare(holder.item.parent, root.Overlay.overlay)
            holder.close()
            tryCompare(holder.item, "visible", false)
        }

        // Left alone, it is made without being asked.
        function test_lazyPopupIsMadeMeanwhile() {
            const holder = createTemporaryObject(lazyComponent, root)
            tryVerify(() => holder.item !== null, 3000)
            verify(!holder.item.visible)
        }
    }
}
