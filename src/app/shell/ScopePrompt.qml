import QtQuick
import QtQuick.Layouts
import Tarnvale.Theme

// In place of a data screen's body until a company and a branch (or all
// branches) are chosen: one line, and the button that opens the choice.
Rectangle {
    id: prompt
    objectName: "scopePrompt"
    color: Theme.background

    signal choose()

    // The screen beneath shows zeros: it takes no clicks, scrolling or
    // hovering (its figures' tooltips would show through).
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: wheel => wheel.accepted = true
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 16
        Icon {
            Layout.alignment: Qt.AlignHCenter
            name: "business_outlined"
            size: 46
            color: Theme.mutedText
        }
        AppText {
            objectName: "scopePromptText"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: Theme.strongText
            text: "Choose a company and branch to see your figures."
        }
        RaisedButton {
            objectName: "scopePromptButton"
            Layout.alignment: Qt.AlignHCenter
            Layout.fillWidth: false
            Layout.preferredWidth: 240
            text: "Company & Branch"
            Accessible.name: "Choose a company and branch"
            onClicked: prompt.choose()
        }
    }
}
