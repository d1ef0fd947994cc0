import QtQuick
import QtQuick.Controls
import Marqen.App

// A return against one invoice: chosen lines or a typed amount, a required reason, and what will happen.
AppDialog {
    id: root

    required property InvoiceCorrectionController corrections

    objectName: "returnInvoiceDialog"
    parent: Overlay.overlay
    title: corrections.texts.return_title
    width: Math.min(480, (parent ? parent.width : 480) - 32)
    onAboutToShow: corrections.reset()

    Flickable {
        implicitHeight: Math.min(body.implicitHeight, (root.parent ? root.parent.height : 600) * 0.6)
        width: parent ? parent.width : 0
        contentHeight: body.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: body

            width: parent.width
            spacing: 12

            // As wide as the dialog, so that its choices start at the reading side.
            Row {
                width: parent.width
                spacing: 8
                visible: root.corrections.hasLines

                RadioButton {
                    objectName: "returnByLines"
                    text: root.corrections.texts.by_lines
                    checked: root.corrections.byLines
                    Accessible.name: text
                    onToggled: root.corrections.byLines = true
                }
                RadioButton {
                    objectName: "returnByAmount"
                    text: root.corrections.texts.by_amount
                    checked: !root.corrections.byLines
                    Accessible.name: text
                    onToggled: root.corrections.byLines = false
                }
            }
            Repeater {
                model: root.corrections.byLines ? root.corrections.lines : []

                // qmllint disable unqualified
                CheckBox {
                    required property var modelData
                    required property int index

                    objectName: "returnLine" + index
                    width: body.width
                    text: modelData.description + "  —  " + modelData.amount
                    checked: modelData.checked
                    Accessible.name: text
                    onToggled: root.corrections.setLineChecked(index, checked)
                }
                // qmllint enable unqualified
            }
            FormTextField {
                objectName: "returnAmount"
                visible: !root.corrections.byLines
                width: parent.width
                placeholderText: root.corrections.texts.amount_label
                text: root.corrections.amountText
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                helperText: root.corrections.returnableText
                Accessible.name: root.corrections.texts.amount_label
                onEdited: value => root.corrections.amountText = value
            }
            Label {
                text: root.corrections.texts.reason_label
                color: AppTheme.current.mutedText
                font.pixelSize: 13
            }
            FormTextField {
                objectName: "returnReason"
                width: parent.width
                placeholderText: root.corrections.texts.reason_hint
                text: root.corrections.reasonText
                Accessible.name: root.corrections.texts.reason_label
                onEdited: value => root.corrections.reasonText = value
            }
            Label {
                objectName: "returnConfirmation"
                width: parent.width
                text: root.corrections.canReturn ? root.corrections.returnConfirmation : root.corrections.returnProblem
                wrapMode: Text.WordWrap
                color: root.corrections.canReturn ? AppTheme.current.text : AppTheme.current.mutedText
                font.pixelSize: 14
            }
        }
    }

    footer: DialogActions {
        cancelName: "returnCancel"
        confirmName: "returnConfirm"
        cancelLabel: root.corrections.texts.cancel
        confirmLabel: root.corrections.texts.confirm_return
        confirmEnabled: root.corrections.canReturn
        onCancelled: root.reject()
        onConfirmed: {
            root.corrections.recordReturn();
            root.close();
        }
    }
}
