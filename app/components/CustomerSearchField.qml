import QtQuick
import QtQuick.Controls
import Marqen.App

// The searchable customer chooser of the entry forms. `customers` is a list of maps with "id", "name" and "phone"
// (AccountDataSession.customerEntries gives it); the owner keeps `selectedId` and is told of every choice through
// selected(id), with an empty id when the choice is cleared.
Column {
    id: root

    property var customers: []
    property string selectedId: ""
    property bool showLabel: false
    readonly property alias text: field.text
    readonly property alias suggestionsShown: popup.visible

    signal selected(string customerId)

    function syncText() {
        if (root.selectedId === "")
            return;
        const name = suggestions.nameOf(root.selectedId);
        if (name !== "" && field.text !== name)
            field.text = name;
    }

    function choose(row) {
        const id = suggestions.idAt(row);
        if (id === "")
            return;
        field.text = suggestions.nameAt(row);
        popup.close();
        root.selected(id);
    }

    spacing: 7
    onSelectedIdChanged: syncText()
    onCustomersChanged: syncText()
    Component.onCompleted: syncText()

    CustomerSuggestionModel {
        id: suggestions
        customers: root.customers
        text: field.text
    }

    Label {
        visible: root.showLabel
        width: root.width
        text: CustomerTexts.t.customer
        color: AppTheme.current.text
        font.pixelSize: 14
        font.weight: Font.DemiBold
    }

    SearchTextField {
        id: field

        objectName: "customerSearchField"
        width: root.width
        enabled: root.enabled
        placeholderText: CustomerTexts.searchHint(width)
        clearText: CustomerTexts.t.clear_choice
        Accessible.name: root.showLabel ? CustomerTexts.t.customer : placeholderText
        onTextEdited: {
            if (root.selectedId !== "")
                root.selected("");
            list.currentIndex = 0;
            popup.open();
        }
        onCleared: {
            popup.close();
            root.selected("");
        }
        onAccepted: {
            if (popup.visible && list.currentIndex >= 0)
                root.choose(list.currentIndex);
        }
        Keys.onDownPressed: {
            if (!popup.visible) {
                popup.open();
                return;
            }
            list.incrementCurrentIndex();
        }
        Keys.onUpPressed: list.decrementCurrentIndex()
        Keys.onEscapePressed: event => {
            if (popup.visible) {
                popup.close();
                event.accepted = true;
            } else {
                event.accepted = false;
            }
        }
    }

    Popup {
        id: popup

        objectName: "customerSuggestions"
        y: field.y + field.height + 2
        width: field.width
        height: Math.min(260, list.contentHeight + topPadding + bottomPadding)
        padding: 4
        focus: false
        closePolicy: Popup.CloseOnPressOutsideParent | Popup.CloseOnEscape
        visible: false

        background: Rectangle {
            radius: 8
            color: AppTheme.current.surface
            border.color: AppTheme.current.outline
        }

        ListView {
            id: list

            anchors.fill: parent
            clip: true
            model: suggestions
            currentIndex: 0
            boundsBehavior: Flickable.StopAtBounds
            ScrollIndicator.vertical: ScrollIndicator {}

            // The delegate reaches the chooser by its id; Qt 6.4's qmllint cannot tell that it is bound to it.
            // qmllint disable unqualified
            delegate: ItemDelegate {
                id: entry

                required property int index
                required property string name
                required property string phone

                width: ListView.view ? ListView.view.width : 0
                highlighted: ListView.isCurrentItem
                focusPolicy: Qt.NoFocus
                Accessible.name: phone !== "" ? name + " " + phone : name
                onClicked: root.choose(index)

                background: Rectangle {
                    radius: 6
                    color: entry.highlighted || entry.hovered ? AppTheme.current.recordHighlight : "transparent"
                }

                contentItem: Column {
                    spacing: 2

                    Label {
                        width: parent.width
                        text: entry.name
                        elide: Text.ElideRight
                        color: AppTheme.current.text
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                    }
                    Label {
                        visible: entry.phone !== ""
                        width: parent.width
                        text: entry.phone
                        horizontalAlignment: Text.AlignLeft
                        LayoutMirroring.enabled: false
                        elide: Text.ElideRight
                        color: AppTheme.current.mutedText
                        font.pixelSize: 13
                    }
                }
            }
            // qmllint enable unqualified
        }
    }
}
