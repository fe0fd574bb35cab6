import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnvale.Theme
import Tarnvale.Sales

// The search field, the two filters, clear all and the export: one row on a
// wide panel, else the field above a wrapping row.
SectionCard {
    id: panel
    signal exportRequested()

    readonly property bool oneRow: width >= 760
    // Two shares for the search, one for each of the other four.
    readonly property real share: (availableWidth - 40) / 6

    insets: 12

    component Selector: ComboBox {
        id: selector
        property string label
        property string chosen
        signal picked(string option)

        objectName: "selector"
        implicitHeight: 48
        topInset: 0
        bottomInset: 0
        leftPadding: 12
        rightPadding: 36 // room for the arrow
        topPadding: 10
        bottomPadding: 10
        font: Theme.font(Theme.bodyMedium)
        enabled: count > 0
        currentIndex: model.indexOf(chosen)
        displayText: currentIndex >= 0 ? currentText : ""
        onActivated: index => selector.picked(selector.model[index])
        Accessible.name: label
        contentItem: AppText {
            leftPadding: 0
            text: selector.displayText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: selector.enabled ? Theme.strongText : Theme.mutedText
        }
        delegate: Component {
            ItemDelegate {
                id: entry
                required property string modelData
                required property int index
                width: ListView.view ? ListView.view.width : implicitWidth
                highlighted: selector.highlightedIndex === index
                contentItem: AppText { text: entry.modelData; elide: Text.ElideRight; maximumLineCount: 1 }
            }
        }
        background: Rectangle {
            radius: 8
            color: Theme.surface
            border.width: selector.activeFocus ? 2 : 1
            border.color: selector.activeFocus ? Theme.primary : Theme.hairline
            Rectangle {
                x: 8
                y: -height / 2
                width: floatLabel.implicitWidth + 8
                height: floatLabel.implicitHeight
                color: Theme.surface
                AppText {
                    id: floatLabel
                    anchors.centerIn: parent
                    text: selector.label
                    textStyle: Theme.bodySmall
                    color: Theme.mutedText
                }
            }
        }
    }

    component PanelButton: Button {
        id: button
        property string iconName
        implicitHeight: 48
        implicitWidth: Math.max(104, implicitContentWidth + leftPadding + rightPadding)
        topInset: 0
        bottomInset: 0
        flat: true
        readonly property color tint: enabled ? Theme.accent : Theme.mutedText
        contentItem: RowLayout {
            spacing: 6
            Icon { name: button.iconName; size: 18; color: button.tint }
            AppText { text: button.text; color: button.tint; textStyle: Theme.labelLarge; elide: Text.ElideRight; Layout.fillWidth: true }
        }
        background: Rectangle {
            radius: Theme.buttonRadius
            color: button.down ? Qt.rgba(0.12, 0.23, 0.54, 0.08) : "transparent"
            border.width: 1
            border.color: button.tint
            FocusRing { control: button; radius: Theme.buttonRadius + gap }
        }
    }

    // One flow: on a wide panel everything fits one line; otherwise the
    // full-width field pushes the rest onto wrapping lines below it.
    Flow {
        id: controls
        width: parent.width
        spacing: 10
        readonly property real selectorWidth: panel.oneRow ? Math.max(170, panel.share)
                                                          : Math.min(width, Math.max(170, (width - 10) / 2))
        // While the selectors need more than a share, the buttons give way first.
        readonly property real buttonWidth: panel.share >= 170 ? panel.share : 104
        readonly property real searchWidth: panel.oneRow ? width - 2 * selectorWidth - 2 * buttonWidth - 40 : width

        Item {
            width: controls.searchWidth
            height: 48

            AppTextField {
                id: search
                objectName: "searchField"
                anchors.fill: parent
                implicitHeight: 48
                rightPadding: 48
                placeholderText: "Search SN or product"
                Accessible.name: "Search sales by serial number or product"
                leadingIcon: "search_rounded"
                inputMethodHints: Qt.ImhNoPredictiveText
                EnterKey.type: Qt.EnterKeySearch
                // Follows the view (clear search, clear all) without a binding
                // that typing would fight with.
                readonly property string wanted: Sales.searchText
                onWantedChanged: if (text !== wanted) text = wanted
                Component.onCompleted: text = wanted
                onTextEdited: Sales.setSearchText(text)
            }
            ToolButton {
                objectName: "clearSearchButton"
                anchors.right: parent.right
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                visible: search.text.length > 0
                ToolTip.text: "Clear search"
                ToolTip.visible: hovered
                Accessible.name: "Clear search"
                contentItem: Icon { name: "close_rounded"; size: 20; color: Theme.mutedText }
                // The owner goes on typing: a click leaves the keyboard with
                // the field; Tab reaches the button.
                focusPolicy: Qt.TabFocus
                onClicked: {
                    Sales.clearSearch()
                    search.forceActiveFocus()
                }
            }
        }
        Selector {
            objectName: "paymentSelector"
            width: controls.selectorWidth
            label: "Payment status"
            model: Sales.paymentStatusEntries
            chosen: Sales.paymentStatusFilter
            onPicked: option => Sales.setPaymentStatusFilter(option)
        }
        Selector {
            objectName: "orderSelector"
            width: controls.selectorWidth
            label: "Order type"
            model: Sales.orderTypeEntries
            chosen: Sales.orderTypeFilter
            onPicked: option => Sales.setOrderTypeFilter(option)
        }
        PanelButton {
            objectName: "clearAllButton"
            width: panel.oneRow ? controls.buttonWidth : implicitWidth
            text: "Clear all"
            iconName: "highlight_off_outlined"
            enabled: Sales.canClearAll
            onClicked: Sales.clearAll()
        }
        PanelButton {
            objectName: "exportButton"
            width: panel.oneRow ? controls.buttonWidth : implicitWidth
            text: "Export"
            iconName: "list_alt_outlined"
            enabled: Sales.filteredCount > 0
            onClicked: panel.exportRequested()
            ToolTip.text: "Export the sales shown as CSV (Ctrl+E)"
            ToolTip.visible: hovered || visualFocus
            Accessible.name: "Export sales to CSV"
        }
    }
}
