import QtQuick
import Tarnvale.Theme

// A figure's change against the period before: an arrow and the
// percentage, green when better, red when worse, grey when level or when
// there is nothing to compare ("--"). `change` is one entry of
// Comparison.changes.
Rectangle {
    id: badge

    property var change: ({})
    // On the accent-filled card: a white pill.
    property bool accentCard: false

    readonly property string tone: badge.change.tone || "neutral"
    readonly property color toneColour: badge.tone === "better" ? Qt.darker(Theme.positive, 1.45)
                                      : badge.tone === "worse" ? Qt.darker(Theme.negative, 1.25)
                                      : Theme.mutedText
    readonly property string shownText: (badge.change.arrow ? badge.change.arrow + " " : "")
                                        + (badge.change.percentText || "--")

    implicitWidth: label.implicitWidth + 14
    implicitHeight: label.implicitHeight + 4
    radius: height / 2
    color: badge.accentCard ? "white" : Qt.rgba(badge.toneColour.r, badge.toneColour.g, badge.toneColour.b, 0.10)
    Accessible.role: Accessible.StaticText
    Accessible.name: badge.change.spoken || ""
    Accessible.description: badge.change.tip || ""

    AppText {
        id: label
        objectName: "changeText"
        anchors.centerIn: parent
        text: badge.shownText
        font: Theme.font({ size: 12, weight: 800, spacing: 0 })
        lineHeight: 16
        color: badge.toneColour
    }
}
