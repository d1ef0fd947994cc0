import QtQuick
import QtQuick.Controls
import Marqen.App

// A dated balance correction of one customer: more or less owed, an amount and a required reason. No earlier
// entry changes; the statement shows the correction with its reason.
AppDialog {
    id: root

    required property BalanceCorrectionController correction

    objectName: "balanceCorrectionDialog"
    parent: Overlay.overlay
    title: correction.texts.title
    width: Math.min(460, (parent ? parent.width : 460) - 32)
    onAboutToShow: correction.reset()

    Column {
        width: parent ? parent.width : 0
        spacing: 12

        // As wide as the dialog, so that its choices start at the reading side.
        Row {
            width: parent.width
            spacing: 8

            RadioButton {
                objectName: "correctionRaise"
                text: root.correction.texts.raise
                checked: root.correction.raises
                Accessible.name: text
                onToggled: root.correction.raises = true
            }
            RadioButton {
                objectName: "correctionLower"
                text: root.correction.texts.lower
                checked: !root.correction.raises
                Accessible.name: text
                onToggled: root.correction.raises = false
            }
        }
        FormTextField {
            objectName: "correctionAmount"
            width: parent.width
            placeholderText: root.correction.texts.amount_label
            text: root.correction.amountText
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            Accessible.name: root.correction.texts.amount_label
            onEdited: value => root.correction.amountText = value
        }
        FormTextField {
            objectName: "correctionReason"
            width: parent.width
            placeholderText: root.correction.texts.reason_hint
            text: root.correction.reasonText
            Accessible.name: root.correction.texts.reason_label
            onEdited: value => root.correction.reasonText = value
        }
        Label {
            objectName: "correctionConfirmation"
            width: parent.width
            text: root.correction.canSubmit ? root.correction.confirmation : root.correction.problem
            wrapMode: Text.WordWrap
            color: root.correction.canSubmit ? AppTheme.current.text : AppTheme.current.mutedText
            font.pixelSize: 14
        }
    }

    footer: DialogActions {
        cancelName: "correctionCancel"
        confirmName: "correctionConfirm"
        cancelLabel: root.correction.texts.cancel
        confirmLabel: root.correction.texts.confirm
        confirmEnabled: root.correction.canSubmit
        onCancelled: root.reject()
        onConfirmed: {
            root.correction.submit();
            root.close();
        }
    }
}
