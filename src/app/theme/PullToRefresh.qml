import QtQuick

// Pull-to-refresh on a list or grid inside a LoadFrame: a drag that starts
// with the view at its top and pulls it 72 px past its top refreshes; from
// 24 px on, the frame's indicator shows that a pull is under way.
Item {
    id: pull

    required property Flickable view
    required property LoadFrame loadFrame
    // How far the view is pulled past its top.
    readonly property real pulledBy: pull.view.originY - pull.view.topMargin - pull.view.contentY
    property bool fromTop: false

    Connections {
        target: pull.view
        function onDragStarted() { pull.fromTop = pull.view.atYBeginning }
        function onDragEnded() {
            if (pull.fromTop && pull.pulledBy > 72)
                pull.loadFrame.pull()
            pull.fromTop = false
        }
    }
    Binding {
        target: pull.loadFrame
        property: "pullHint"
        value: pull.fromTop && pull.view.dragging && pull.pulledBy > 24
        when: pull.view.visible
    }
}
