import QtQuick

// When a screen's figures were brought in, for its top bar: "Updating…"
// while any of its loads runs, else the time of the oldest of them.
AppText {
    id: label
    objectName: "freshnessText"

    property var loads: []

    text: {
        let oldest = null
        for (const load of label.loads) {
            if (!load)
                continue
            if (load.busy)
                return load.updatedText
            if (load.updatedText.length > 0 && (!oldest || load.updatedAt < oldest.updatedAt))
                oldest = load
        }
        return oldest ? oldest.updatedText : ""
    }
    visible: text.length > 0
    textStyle: Theme.bodySmall
    color: Theme.mutedText
    elide: Text.ElideRight
    Accessible.name: text
}
