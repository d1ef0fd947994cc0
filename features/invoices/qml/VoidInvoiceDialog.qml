import QtQuick
import QtQuick.Controls
import Marqen.App

// The void of one invoice: a required reason, and what will happen said before it happens. Nothing is deleted.
AppDialog {
    id: root

    required property InvoiceCorrectionController corrections

    objectName: "voidInvoiceDialog"
    parent: Overlay.overlay
    title: corrections.texts.void_title
    width: Math.min(460, (parent ? parent.width : 460) - 32)
    onAboutToShow: corrections.reset()
    onOpened: reason.focusField()

    Column {
        width: parent ? parent.width : 0
        spacing: 12

        Label {
            objectName: "voidConfirmation"
            width: parent.width
            text: root.corrections.voidConfirmation
            wrapMode: Text.WordWrap
            color: AppTheme.current.text
            font.pixelSize: 15
        }
        Label {
            text: root.corrections.texts.reason_label
            color: AppTheme.current.mutedText
            font.pixelSize: 13
        }
        FormTextField {
            id: reason

            objectName: "voidReason"
            width: parent.width
            placeholderText: root.corrections.texts.reason_hint
            text: root.corrections.reasonText
            Accessible.name: root.corrections.texts.reason_label
            onEdited: value => root.corrections.reasonText = value
            onAccepted: if (root.corrections.canVoid) actions.confirmed()
        }
    }

    footer: DialogActions {
        id: actions

        cancelName: "voidCancel"
        confirmName: "voidConfirm"
        cancelLabel: root.corrections.texts.cancel
        confirmLabel: root.corrections.texts.confirm_void
        confirmEnabled: root.corrections.canVoid
        onCancelled: root.reject()
        onConfirmed: {
            root.corrections.voidInvoice();
            root.close();
        }
    }
}
