import QtQuick
import QtQuick.Controls
import Marqen.App

// The menu of one invoice: view it, show its installments, print it, share it as a PDF, void it (a posted one).
DesignIconButton {
    id: root

    required property string invoiceId
    required property InvoicesPageModel page
    property bool narrow: false
    property bool posted: false

    iconName: narrow ? "more_horiz" : "more_vert"
    toolTipText: InvoiceTexts.t.invoice_menu
    onClicked: menu.open()

    Menu {
        id: menu

        y: root.height

        MenuItem {
            text: InvoiceTexts.t.menu_view
            onTriggered: Navigator.push("/invoices/detail", { invoice_id: root.invoiceId })
        }
        MenuItem {
            text: InvoiceTexts.t.menu_schedule
            onTriggered: root.page.showSchedule(root.invoiceId)
        }
        MenuItem {
            text: InvoiceTexts.t.menu_print
            onTriggered: root.page.printInvoice(root.invoiceId)
        }
        MenuItem {
            text: InvoiceTexts.t.menu_export
            onTriggered: root.page.shareInvoice(root.invoiceId)
        }
        MenuItem {
            objectName: "invoiceMenuVoid"
            enabled: root.posted && root.page.corrections !== null
            text: root.page.corrections ? root.page.corrections.texts.void_action : ""
            onTriggered: {
                if (!root.page.prepareVoid(root.invoiceId))
                    return;
                if (voidDialog.item)
                    (voidDialog.item as VoidInvoiceDialog).open();
                else
                    voidDialog.active = true;
            }
        }
    }

    // Made the first time it is asked for: a list shows many rows, each with its menu.
    Loader {
        id: voidDialog

        active: false
        // qmllint disable unqualified
        sourceComponent: VoidInvoiceDialog {
            corrections: root.page.corrections
        }
        // qmllint enable unqualified
        onLoaded: (voidDialog.item as VoidInvoiceDialog).open()
    }
}
