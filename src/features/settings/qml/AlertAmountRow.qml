import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tarnvale.Theme
import Tarnvale.Settings

// An amount of the notifications section. The field holds the stored
// amount; Enter, or leaving the field, stores what was typed when it is an
// amount. Otherwise the row says what is wrong and the stored amount stays.
SettingsRow {
    id: row

    property string description
    property string stored
    // (text) => a promise of the action result {ok, text}
    property var store: null
    property string problem: ""
    readonly property alias field: field

    subtitle: problem.length > 0 ? problem : description
    subtitleIsProblem: problem.length > 0

    function commit() {
        if (field.text === row.stored) {
            row.problem = ""
            return
        }
        const wrong = Preferences.amountProblem(field.text)
        if (wrong.length > 0) {
            row.problem = wrong
            return
        }
        row.store(field.text).then(result => {
            if (!result.ok) {
                row.problem = result.text
                return
            }
            row.problem = ""
            field.text = Qt.binding(() => row.stored)
            Notices.show(result.text)
        })
    }

    trailing: TextField {
        id: field
        objectName: row.objectName + "Field"
        width: row.width < 420 ? 96 : 128
        text: row.stored
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        horizontalAlignment: TextInput.AlignRight
        selectByMouse: true
        Accessible.name: row.title
        Accessible.description: row.subtitle
        Material.accent: row.problem.length > 0 ? Theme.negative : Theme.accent
        onTextEdited: row.problem = ""
        onAccepted: row.commit()
        onActiveFocusChanged: if (!activeFocus) row.commit()
    }
}
