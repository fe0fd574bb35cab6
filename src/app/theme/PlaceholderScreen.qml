import QtQuick
import QtQuick.Layouts

// A main screen that is not built yet: its top bar and a card saying so.
Rectangle {
    id: screen

    property string title

    color: Theme.background

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        AppTopBar {
            title: screen.title
            Layout.fillWidth: true
        }
        Rectangle {
            Layout.fillWidth: true
            height: 1
            color: Theme.hairline
        }
        SectionCard {
            Layout.margins: 24
            Layout.fillWidth: true
            AppText {
                width: parent.width
                text: screen.title + " is on its way."
                textStyle: Theme.bodyLarge
                color: Theme.mutedText
                wrapMode: Text.Wrap
            }
        }
        Item { Layout.fillHeight: true }
    }
}
