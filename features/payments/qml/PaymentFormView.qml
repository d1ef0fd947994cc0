import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Marqen.App

// Recording money received from a customer, with his balance before and after the typed amount.
AccountingFormFrame {
    id: root

    property string routeKey
    property string routeName
    property string recordId
    // The page's one view model.
    readonly property PaymentFormSession form: session

    objectName: "paymentForm"
    title: PaymentTexts.t.payment_add
    maximumWidth: 520
    busy: session.busy
    onBackRequested: Navigator.back()

    PaymentFormSession {
        id: session

        customerId: root.recordId
        onCloseRequested: Navigator.back()
    }

    BusyIndicator {
        visible: session.loading
        running: visible
        x: parent ? (parent.width - width) / 2 : 0
    }
    Label {
        objectName: "paymentFormLoadError"
        visible: session.error !== ""
        width: parent ? parent.width : 0
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: session.error
        color: AppTheme.current.error
    }

    Column {
        id: body

        width: parent ? parent.width : 0
        spacing: 16

        // The chosen customer, or the chooser.
        Rectangle {
            visible: session.customerKnown
            width: body.width
            implicitHeight: 68
            radius: 10
            color: AppTheme.current.surface
            border.color: AppTheme.current.outline

            RowLayout {
                anchors.fill: parent
                anchors.margins: 12
                spacing: 12

                DesignAvatar {
                    name: session.customerName
                }
                Column {
                    Layout.fillWidth: true
                    spacing: 2

                    Label {
                        objectName: "paymentCustomerName"
                        width: parent.width
                        horizontalAlignment: Text.AlignLeft
                        text: session.customerName
                        color: AppTheme.current.text
                        font.pixelSize: 16
                        font.weight: Font.Bold
                        elide: Text.ElideRight
                    }
                    Label {
                        width: parent.width
                        horizontalAlignment: Text.AlignLeft
                        text: PaymentTexts.t.payment_on_account
                        color: AppTheme.current.mutedText
                        font.pixelSize: 12
                    }
                }
            }
        }
        CustomerSearchField {
            objectName: "paymentCustomer"
            visible: !session.customerKnown
            width: body.width
            enabled: session.editable
            showLabel: true
            customers: session.customers
            selectedId: session.customerId
            onSelected: id => session.customerId = id
        }

        // The balance before the payment.
        Rectangle {
            objectName: "balanceStrip"
            width: body.width
            implicitHeight: 64
            radius: 10
            color: Qt.rgba(AppTheme.current.settled.r, AppTheme.current.settled.g, AppTheme.current.settled.b, 0.08)
            border.color: Qt.rgba(AppTheme.current.settled.r, AppTheme.current.settled.g, AppTheme.current.settled.b, 0.3)
            Accessible.role: Accessible.StaticText
            Accessible.name: PaymentTexts.t.balance_before + ": " + session.balanceText

            RowLayout {
                anchors.fill: parent
                anchors.margins: 14

                Label {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: PaymentTexts.t.balance_before
                    color: AppTheme.current.text
                    font.pixelSize: 14
                }
                Label {
                    objectName: "balanceBefore"
                    text: session.balanceText
                    color: AppTheme.current.settled
                    font.pixelSize: 22
                    font.weight: Font.Bold
                }
            }
        }

        LabeledField {
            width: body.width
            label: PaymentTexts.t.payment_amount

            FormTextField {
                id: amountField

                objectName: "paymentAmount"
                enabled: session.editable
                fontSize: 22
                placeholderText: "0.00"
                unit: PaymentTexts.t.currency
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                text: session.amountText
                onEdited: text => session.amountText = text
                onAccepted: if (session.canSave) session.save()
                // Focused as soon as it takes input: at once, or when the customers have arrived.
                Component.onCompleted: if (enabled) focusField()
                onEnabledChanged: if (enabled) focusField()
            }
        }
        Label {
            objectName: "balanceAfter"
            width: body.width
            horizontalAlignment: Text.AlignLeft
            text: session.afterText
            color: AppTheme.current.mutedText
            font.pixelSize: 14
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        FormColumns {
            width: body.width
            compact: true

            LabeledField {
                label: PaymentTexts.t.payment_date

                DatePickerField {
                    objectName: "paymentDate"
                    enabled: session.editable
                    label: PaymentTexts.t.payment_date
                    value: session.paymentDate
                    onPicked: value => session.paymentDate = value
                }
            }
            LabeledField {
                label: PaymentTexts.t.payment_method_label

                FormComboBox {
                    implicitHeight: 48
                    enabled: session.editable
                    model: [PaymentTexts.t.method_cash]
                }
            }
        }

        LabeledField {
            width: body.width
            label: PaymentTexts.t.notes

            TextArea {
                objectName: "paymentNotes"
                enabled: session.editable
                implicitHeight: 64
                placeholderText: PaymentTexts.t.payment_note_hint
                wrapMode: TextEdit.Wrap
                color: AppTheme.current.text
                text: session.notesText
                onTextChanged: if (text !== session.notesText) session.notesText = text
                Accessible.role: Accessible.EditableText
                background: Rectangle {
                    radius: 8
                    color: AppTheme.current.inputFill
                    border.color: AppTheme.current.outline
                }
            }
        }
        Label {
            width: body.width
            horizontalAlignment: Text.AlignLeft
            text: PaymentTexts.t.payment_note
            color: AppTheme.current.mutedText
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }
    }

    footer: [
        DesignAction {
            objectName: "savePayment"
            primary: true
            label: session.submitting ? PaymentTexts.t.saving : PaymentTexts.t.save_payment
            enabled: session.canSave
            onClicked: session.save()
        },
        DesignAction {
            objectName: "savePrintReceipt"
            label: PaymentTexts.t.save_print_receipt
            iconName: "print"
            enabled: session.canSave
            onClicked: session.saveAndPrintReceipt()
        },
        DesignAction {
            objectName: "cancelPayment"
            label: PaymentTexts.t.cancel
            // A full page has its back arrow; the two saves need the narrow footer's width.
            visible: !root.fullPage
            enabled: !session.busy
            onClicked: root.backRequested()
        }
    ]
}
