import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tarnvale.Theme

// A time picker with a clock dial: the hour is chosen on the dial and AM or
// PM beside it; minutes are not asked for (the business day starts on the hour).
Dialog {
    id: dialog
    objectName: "hourPicker"

    property int hour: 6
    signal picked(int hour)

    modal: true
    anchors.centerIn: parent
    padding: 24
    title: ""
    onAccepted: picked(hour)
    // The dial takes the keyboard on opening; it goes back where it was on closing.
    property Item returnFocus: null
    onAboutToShow: returnFocus = parent ? parent.Window.activeFocusItem : null
    onOpened: dial.forceActiveFocus(Qt.TabFocusReason)
    onAboutToHide: {
        if (returnFocus)
            returnFocus.forceActiveFocus()
        returnFocus = null
    }
    readonly property string hourText: (hour % 12 === 0 ? 12 : hour % 12) + ":00 " + (hour >= 12 ? "PM" : "AM")
    // One hour on, or back (negative), round the clock.
    function step(by) { dialog.hour = (dialog.hour + by + 24) % 24 }
    Material.accent: Theme.primary
    font: Theme.font(Theme.labelLarge)

    footer: DialogButtonBox {
        standardButtons: Dialog.Cancel | Dialog.Ok
        alignment: Qt.AlignRight
        background: Item {}
        padding: 12
    }

    background: Rectangle { color: Theme.surfaceContainerHigh; radius: Theme.dialogRadius }

    contentItem: ColumnLayout {
        spacing: 16
        AppText { text: "Business day start"; textStyle: Theme.labelMedium; color: Theme.colorOnSurfaceVariant }
        RowLayout {
            spacing: 12
            Rectangle {
                implicitWidth: 96
                implicitHeight: 72
                radius: 8
                color: Theme.primaryContainer
                AppText {
                    objectName: "pickedHour"
                    anchors.centerIn: parent
                    text: (dialog.hour % 12 === 0 ? 12 : dialog.hour % 12) + ":00"
                    textStyle: Theme.displaySmall
                    color: Theme.colorOnPrimaryContainer
                }
            }
            ColumnLayout {
                spacing: 0
                Repeater {
                    model: ["AM", "PM"]
                    Button {
                        required property int index
                        required property string modelData
                        objectName: "period" + modelData
                        text: modelData
                        flat: true
                        // Chosen by the hour alone: a click sets the hour and
                        // never toggles the button out of step with it.
                        checked: (dialog.hour >= 12) === (index === 1)
                        Accessible.name: modelData === "AM" ? "Before noon (AM)" : "After noon (PM)"
                        onClicked: dialog.hour = dialog.hour % 12 + (index === 1 ? 12 : 0)
                        // The chosen half of the day in the accent, the other on the light fill.
                        Material.background: checked ? Theme.accent : Theme.lightFill
                        Material.foreground: checked ? Theme.colorOnPrimary : Theme.accent
                    }
                }
            }
        }
        // The dial: a click on an hour, or the arrow keys an hour at a time.
        Item {
            id: dial
            objectName: "hourDial"
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 256
            implicitHeight: 256
            activeFocusOnTab: true
            Keys.onUpPressed: dialog.step(1)
            Keys.onRightPressed: dialog.step(1)
            Keys.onDownPressed: dialog.step(-1)
            Keys.onLeftPressed: dialog.step(-1)
            Accessible.role: Accessible.Dial
            Accessible.name: "Business day starts at " + dialog.hourText
            Accessible.description: "Arrow keys change the hour"
            Keys.onReturnPressed: dialog.accept()
            Keys.onEnterPressed: dialog.accept()
            Accessible.focusable: true
            Accessible.onIncreaseAction: dialog.step(1)
            Accessible.onDecreaseAction: dialog.step(-1)
            Rectangle { anchors.fill: parent; radius: width / 2; color: Theme.surfaceContainerHighest }
            Rectangle {
                anchors.fill: parent
                anchors.margins: -3
                radius: width / 2
                color: "transparent"
                border.width: 2
                border.color: Theme.accent
                visible: dial.activeFocus
            }
            Rectangle { width: 8; height: 8; radius: 4; color: Theme.primary; anchors.centerIn: parent }
            Repeater {
                model: 12
                delegate: Rectangle {
                    required property int index
                    readonly property int value: index === 0 ? 12 : index
                    readonly property bool current: (dialog.hour % 12 === 0 ? 12 : dialog.hour % 12) === value
                    readonly property real angle: (index / 12) * 2 * Math.PI
                    objectName: "dialHour" + value
                    width: 48
                    height: 48
                    radius: 24
                    x: 128 + 100 * Math.sin(angle) - 24
                    y: 128 - 100 * Math.cos(angle) - 24
                    color: current ? Theme.primary : "transparent"
                    AppText { anchors.centerIn: parent; text: parent.value; textStyle: Theme.bodyLarge; color: parent.current ? Theme.colorOnPrimary : Theme.colorOnSurface }
                    TapHandler { onTapped: dialog.hour = (parent.value % 12) + (dialog.hour >= 12 ? 12 : 0) }
                }
            }
        }
    }
}
