import QtQuick
import QtQuick.Controls
import Marqen.App

// A table cell of the customers' screens. `value` is a map: {text, tone, bold, ltr} for text, {pill, tone} for a
// status pill, {person, sub, customerId, avatar} for a customer that opens on a tap, {icon, tip, customerId} for
// an icon button opening the customer, {menu, name, owner} for the customer menu, {invoiceId, tip} for the eye
// button of an invoice, {receiptId, tip} for printing a payment's receipt. Tones name colours of the look.
Item {
    id: root

    property var value
    property int row
    property int column
    property bool stacked

    readonly property string kind: !value ? "" : value.pill !== undefined ? "pill"
                                   : value.person !== undefined ? "person"
                                   : value.icon !== undefined ? "icon"
                                   : value.menu !== undefined ? "menu"
                                   : value.invoiceId !== undefined ? "invoice"
                                   : value.receiptId !== undefined ? "receipt" : "text"

    function toneColor(name) {
        return name ? AppTheme.current[name] : AppTheme.current.text;
    }

    implicitHeight: kind === "person" ? person.implicitHeight : kind === "text" ? textLabel.implicitHeight : 40

    Label {
        id: textLabel

        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        visible: root.kind === "text"
        text: visible ? String(root.value.text) : ""
        color: visible ? root.toneColor(root.value.tone) : AppTheme.current.text
        font.pixelSize: root.stacked ? 12 : 14
        font.weight: visible && root.value.bold ? Font.Bold : Font.Normal
        horizontalAlignment: Text.AlignLeft
        elide: Text.ElideRight
        maximumLineCount: root.stacked ? 3 : 1
        wrapMode: root.stacked ? Text.Wrap : Text.NoWrap
    }

    DesignPill {
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        visible: root.kind === "pill"
        label: visible ? root.value.pill : ""
        tone: visible ? root.toneColor(root.value.tone) : AppTheme.current.secondary
    }

    ItemDelegate {
        id: person

        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        visible: root.kind === "person"
        padding: 4
        leftPadding: 0
        rightPadding: 0
        text: visible ? root.value.person : ""
        Accessible.role: Accessible.Link
        Accessible.name: text
        onClicked: Navigator.openCustomer(root.value.customerId)
        background: Item {}

        contentItem: Row {
            spacing: 10

            DesignAvatar {
                visible: person.visible && root.value.avatar === true
                anchors.verticalCenter: parent.verticalCenter
                name: person.text
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: person.width - (person.visible && root.value.avatar === true ? 52 : 0)
                spacing: 2

                Label {
                    width: parent.width
                    text: person.text
                    color: person.hovered ? AppTheme.current.primary : AppTheme.current.text
                    font.pixelSize: root.stacked ? 13 : 14
                    font.weight: Font.DemiBold
                    font.underline: person.hovered
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                }
                Label {
                    visible: person.visible && root.value.sub !== undefined
                    width: parent.width
                    text: visible ? root.value.sub : ""
                    color: AppTheme.current.mutedText
                    font.pixelSize: 12
                    // Phone numbers read left to right in either language.
                    textFormat: Text.PlainText
                    horizontalAlignment: LocaleService.isArabic ? Text.AlignRight : Text.AlignLeft
                    LayoutMirroring.enabled: false
                    elide: Text.ElideRight
                }
            }
        }
    }

    DesignIconButton {
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        visible: root.kind === "icon" || root.kind === "invoice" || root.kind === "receipt"
        iconName: root.kind === "invoice" ? "visibility" : root.kind === "receipt" ? "print"
                                          : (visible ? root.value.icon : "visibility")
        toolTipText: visible ? root.value.tip : ""
        iconColor: AppTheme.current.primary
        mirrorInRtl: root.kind === "icon"
        onClicked: {
            if (root.kind === "invoice")
                Navigator.push("/invoices/detail", { id: root.value.invoiceId });
            else if (root.kind === "receipt")
                PaymentReceipts.print(root.value.receiptId);
            else
                Navigator.openCustomer(root.value.customerId);
        }
    }

    // The menu reaches the cell by its id; Qt 6.4's qmllint cannot tell that it is bound to it.
    // qmllint disable unqualified
    Loader {
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        active: root.kind === "menu"
        sourceComponent: CustomerMenu {
            customerId: root.value.menu
            customerName: root.value.name
            onDeleteConfirmed: id => root.value.owner.deleteCustomer(id)
        }
    }
    // qmllint enable unqualified
}
