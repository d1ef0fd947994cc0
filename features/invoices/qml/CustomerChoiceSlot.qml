import QtQuick
import QtQuick.Controls
import Marqen.App

// SLOT: the shared customer search field takes this place once it is merged; until then a drop-down of the
// ledger's customers. `customers` is a list of {id, name, phone}; choosing one reports its id, clearing reports "".
ComboBox {
    id: root

    property var customers: []
    property string customerId: ""
    property string label: ""

    signal chosen(string id)

    implicitHeight: 48
    model: root.customers
    textRole: "name"
    valueRole: "id"
    currentIndex: indexOfCustomer(root.customerId)
    displayText: currentIndex >= 0 ? currentText : InvoiceTexts.t.choose_customer
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.ComboBox
    Accessible.name: root.label
    onActivated: index => root.chosen(index >= 0 ? root.customers[index].id : "")

    function indexOfCustomer(id: string): int {
        for (let i = 0; i < root.customers.length; ++i)
            if (root.customers[i].id === id)
                return i;
        return -1;
    }

    background: Rectangle {
        radius: 8
        color: AppTheme.current.inputFill
        border.width: root.visualFocus ? 1.5 : 1
        border.color: root.visualFocus ? AppTheme.current.primary : AppTheme.current.outline
    }
}
