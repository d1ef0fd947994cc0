import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Marqen.App

// The new invoice form: customer and date, lines or one amount, discount, payment terms with the live plan, and
// saving with or without printing.
AccountingFormFrame {
    id: root

    property string routeKey
    property string routeName
    property string recordId

    // The page's one view model.
    readonly property InvoiceFormSession form: session
    readonly property bool narrow: DesignRules.narrowWindow(Window.width)
    readonly property bool installments: form.method === "installments"

    objectName: "invoiceForm"
    title: InvoiceTexts.t.form_title
    maximumWidth: 680
    busy: session.busy
    onBackRequested: Navigator.back()

    InvoiceFormSession {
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
        objectName: "invoiceFormLoadError"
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
        enabled: session.editable

        FormColumns {
            width: body.width
            compact: true

            LabeledField {
                label: InvoiceTexts.t.customer

                CustomerSearchField {
                    objectName: "invoiceCustomer"
                    customers: session.customers
                    selectedId: session.customerId
                    onSelected: id => session.customerId = id
                }
            }
            LabeledField {
                label: InvoiceTexts.t.invoice_date

                DatePickerField {
                    objectName: "invoiceDate"
                    label: InvoiceTexts.t.invoice_date
                    value: root.form.invoiceDate
                    onPicked: value => root.form.invoiceDate = value
                }
            }
        }

        Rectangle {
            width: body.width
            height: 1
            color: AppTheme.current.outline
        }

        // Lines or one amount.
        RowLayout {
            visible: !root.narrow
            width: body.width
            spacing: 12

            Label {
                text: InvoiceTexts.t.lines_heading
                color: AppTheme.current.text
                font.pixelSize: 16
                font.weight: Font.Bold
            }
            MobileFilters {
                Layout.fillWidth: true
                options: [{ value: false, label: InvoiceTexts.t.mode_lines }, { value: true, label: InvoiceTexts.t.mode_amount }]
                selected: root.form.manualAmount
                onOptionChosen: value => root.form.manualAmount = value
            }
            DesignAction {
                objectName: "addLine"
                label: InvoiceTexts.t.add_line
                iconName: "add"
                onClicked: root.form.addNewItem()
            }
        }
        MobileFilters {
            visible: root.narrow
            width: body.width
            options: [{ value: false, label: InvoiceTexts.t.mode_lines_short }, { value: true, label: InvoiceTexts.t.mode_amount }]
            selected: root.form.manualAmount
            onOptionChosen: value => root.form.manualAmount = value
        }
        RowLayout {
            visible: root.narrow && !root.form.manualAmount
            width: body.width

            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                text: InvoiceTexts.t.lines_heading
                color: AppTheme.current.text
                font.pixelSize: 16
                font.weight: Font.Bold
            }
            DesignAction {
                objectName: "addItem"
                label: InvoiceTexts.t.add_item
                iconName: "add"
                onClicked: root.form.addNewItem()
            }
        }

        LabeledField {
            visible: root.form.manualAmount
            width: body.width
            label: InvoiceTexts.t.invoice_amount

            FormTextField {
                objectName: "invoiceAmount"
                placeholderText: "0.00"
                unit: InvoiceTexts.t.currency
                helperText: InvoiceTexts.t.invoice_amount_help
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                text: root.form.amountText
                onEdited: text => root.form.amountText = text
                onAccepted: session.save(false)
            }
        }

        Column {
            visible: !root.form.manualAmount
            width: body.width
            spacing: 12

            Label {
                visible: root.form.itemCount === 0
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: InvoiceTexts.t.no_lines
                color: AppTheme.current.mutedText
                wrapMode: Text.Wrap
            }
            Repeater {
                model: root.form.items

                // qmllint disable unqualified
                LineEditor {
                    width: body.width
                    form: root.form
                    narrow: root.narrow
                }
                // qmllint enable unqualified
            }
        }

        FormColumns {
            width: body.width
            compact: true

            LabeledField {
                label: InvoiceTexts.t.discount

                FormTextField {
                    objectName: "invoiceDiscount"
                    unit: InvoiceTexts.t.currency
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                    text: root.form.discountText
                    onEdited: text => root.form.discountText = text
                    onAccepted: session.save(false)
                }
            }
            FormTotalBox {
                objectName: "invoiceNet"
                label: InvoiceTexts.t.invoice_total
                amount: root.form.formattedNet
            }
        }

        Rectangle {
            width: body.width
            height: 1
            color: AppTheme.current.outline
        }
        Label {
            text: InvoiceTexts.t.payment_method
            color: AppTheme.current.text
            font.pixelSize: 16
            font.weight: Font.Bold
        }
        MobileFilters {
            objectName: "invoiceMethod"
            width: body.width
            options: [{ value: "cash", label: InvoiceTexts.t.method_cash }, { value: "credit", label: InvoiceTexts.t.method_credit }, { value: "installments", label: InvoiceTexts.t.method_installments }]
            selected: root.form.method
            onOptionChosen: value => root.form.method = value
        }
        SaleWarning {
            width: body.width
            accountData: session.accountData
            customerId: session.customerId
            applies: root.form.method !== "cash"
        }

        Column {
            visible: root.form.method !== "cash"
            width: body.width
            spacing: 14

            LabeledField {
                width: parent.width
                label: InvoiceTexts.t.upfront

                FormTextField {
                    objectName: "invoiceUpfront"
                    unit: InvoiceTexts.t.currency
                    helperText: InvoiceTexts.t.upfront_help
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                    text: root.form.upfrontText
                    onEdited: text => root.form.upfrontText = text
                    onAccepted: session.save(false)
                }
            }
            RowLayout {
                visible: root.installments
                width: parent.width
                spacing: 8

                Label {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: InvoiceTexts.t.months
                    color: AppTheme.current.text
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                }
                DesignIconButton {
                    objectName: "monthsLess"
                    iconName: "remove"
                    toolTipText: InvoiceTexts.t.fewer_months
                    enabled: root.form.months >= 2
                    onClicked: root.form.decrementMonths()
                }
                Label {
                    objectName: "monthsText"
                    Layout.minimumWidth: 70
                    horizontalAlignment: Text.AlignHCenter
                    text: session.monthsText
                    color: AppTheme.current.text
                    font.pixelSize: 16
                    font.weight: Font.Bold
                    Accessible.role: Accessible.StaticText
                    Accessible.name: InvoiceTexts.t.months + ": " + session.monthsText
                }
                DesignIconButton {
                    objectName: "monthsMore"
                    iconName: "add"
                    toolTipText: InvoiceTexts.t.more_months
                    enabled: root.form.months <= 119
                    onClicked: root.form.incrementMonths()
                }
            }
            FormColumns {
                visible: root.installments
                width: parent.width
                compact: true

                FormTotalBox {
                    objectName: "invoicePrincipal"
                    label: InvoiceTexts.t.principal
                    amount: root.form.formattedPrincipal
                }
                FormTotalBox {
                    objectName: "invoiceMonthly"
                    label: InvoiceTexts.t.monthly
                    amount: root.form.formattedMonthlyInstallment
                }
            }
            LabeledField {
                width: parent.width
                label: root.installments ? InvoiceTexts.t.first_due : InvoiceTexts.t.credit_due

                DatePickerField {
                    objectName: "firstDueDate"
                    label: root.installments ? InvoiceTexts.t.first_due : InvoiceTexts.t.credit_due
                    value: root.form.firstDueDate
                    onPicked: value => root.form.firstDueDate = value
                }
            }
            Label {
                visible: root.installments
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                text: session.lastInstallmentText
                color: AppTheme.current.mutedText
                font.pixelSize: 13
            }
            Column {
                visible: root.installments
                width: parent.width
                spacing: 4

                DesignTextButton {
                    id: scheduleToggle

                    property bool expanded: false

                    objectName: "scheduleToggle"
                    label: session.scheduleTitle
                    iconName: expanded ? "keyboard_arrow_down" : "expand_more"
                    Accessible.checkable: true
                    Accessible.checked: expanded
                    onClicked: expanded = !expanded
                }
                Repeater {
                    model: scheduleToggle.expanded ? root.form.installmentPlan : null

                    // qmllint disable unqualified
                    RowLayout {
                        required property int number
                        required property date dueDate
                        required property string formattedAmount

                        width: body.width
                        Label {
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignLeft
                            text: number + ". " + DesignRules.designDate(dueDate)
                            color: AppTheme.current.text
                            font.pixelSize: 13
                        }
                        Label {
                            text: formattedAmount
                            color: AppTheme.current.text
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                        }
                    }
                    // qmllint enable unqualified
                }
            }
            Label {
                visible: root.installments
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                text: InvoiceTexts.t.plan_note
                color: AppTheme.current.mutedText
                font.pixelSize: 12
                wrapMode: Text.Wrap
            }
        }
        Label {
            objectName: "cashNote"
            visible: root.form.method === "cash"
            width: body.width
            horizontalAlignment: Text.AlignLeft
            text: InvoiceTexts.t.cash_note
            color: AppTheme.current.info
            font.pixelSize: 13
            wrapMode: Text.Wrap
        }

        LabeledField {
            width: body.width
            label: InvoiceTexts.t.notes

            TextArea {
                objectName: "invoiceNotes"
                implicitHeight: 72
                placeholderText: InvoiceTexts.t.invoice_notes_hint
                wrapMode: TextEdit.Wrap
                color: AppTheme.current.text
                text: root.form.notesText
                onTextChanged: if (text !== root.form.notesText) root.form.notesText = text
                Accessible.role: Accessible.EditableText
                background: Rectangle {
                    radius: 8
                    color: AppTheme.current.inputFill
                    border.color: AppTheme.current.outline
                }
            }
        }
    }

    footer: [
        DesignAction {
            objectName: "saveInvoice"
            primary: true
            iconName: root.narrow ? "save" : ""
            label: root.form.saving ? InvoiceTexts.t.saving : InvoiceTexts.t.save_invoice
            enabled: session.editable
            onClicked: session.save(false)
        },
        DesignAction {
            objectName: "saveAndPrint"
            iconName: root.narrow ? "print" : ""
            label: InvoiceTexts.t.save_print
            enabled: session.editable
            onClicked: session.save(true)
        },
        DesignAction {
            objectName: "cancelInvoice"
            visible: !root.narrow
            label: InvoiceTexts.t.cancel
            enabled: !session.busy
            onClicked: root.backRequested()
        }
    ]
}
