import QtQuick

// A Material icon given by its name ("arrow_back", …), tinted in one colour.
Image {
    id: icon

    property string name: ""
    property real size: 24
    property color color: Theme.strongText

    width: size
    height: size
    visible: name !== ""
    fillMode: Image.PreserveAspectFit
    smooth: true
    // Drawn off the UI thread the first time, so that a screen with many
    // icons is not made waiting for them. Once shown, a change of colour or
    // size is drawn at once: a load off the thread would blank the icon
    // meanwhile.
    asynchronous: !_shown
    property bool _shown: false
    onStatusChanged: if (status === Image.Ready) _shown = true
    // Asked for at the size it is drawn, also where a control stretches it;
    // Qt asks the provider for that times the screen's pixel ratio.
    readonly property real _drawn: Math.max(size, Math.min(width, height))
    sourceSize.width: Math.ceil(_drawn); sourceSize.height: Math.ceil(_drawn)
    source: name !== "" ? "image://icons/" + name + "/" + String(color).substring(1) : ""
}
