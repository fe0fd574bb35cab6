import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// The main button of a form: full width, 56 high, primary fill, white bold
// label. While `loading` it shows a white spinner and does not react.
Button {
    id: button

    property bool loading: false
    property string iconName: ""
    property int spinnerSize: 20

    Layout.fillWidth: true
    implicitHeight: Theme.buttonHeight
    topInset: 0
    bottomInset: 0
    leftInset: 0
    rightInset: 0
    Material.elevation: 0
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    enabled: !loading

    // Disabled while its load runs, the button loses the keyboard to its
    // focus scope; it takes it back when the load ends, unless the owner
    // has moved on meanwhile.
    property bool hadFocus: false
    onActiveFocusChanged: hadFocus = activeFocus || !enabled
    onEnabledChanged: {
        if (!enabled || !hadFocus || !visible)
            return
        const focused = Window.activeFocusItem
        let above = focused === null
        for (let p = button.parent; p && !above; p = p.parent)
            above = p === focused
        if (above)
            button.forceActiveFocus(Qt.TabFocusReason)
    }

    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: 24
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8
            visible: !button.loading
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: button.iconName
                color: Theme.colorOnPrimary
                size: 20
            }
            AppText {
                text: button.text
                textStyle: Theme.buttonLabel
                color: Theme.colorOnPrimary
            }
        }
        Spinner {
            objectName: "buttonSpinner"
            anchors.centerIn: parent
            size: button.spinnerSize
            stroke: 2
            visible: button.loading
            color: Theme.colorOnPrimary
        }
    }

    background: Rectangle {
        implicitHeight: Theme.buttonHeight
        radius: Theme.buttonRadius
        color: Theme.primary
        opacity: button.enabled || button.loading ? 1 : 0.45
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: Theme.colorOnPrimary
            opacity: button.down ? 0.16 : button.hovered ? 0.08 : button.visualFocus ? 0.12 : 0
        }
        FocusRing { control: button; radius: Theme.buttonRadius + gap }
    }
}
