import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Marqen.App

// One customer's account: figures, invoices and payments, latest movements, open installments and the details.
Rectangle {
    id: root

    property string routeKey
    property string routeName
    property string recordId
    readonly property bool narrow: DesignRules.narrowWindow(width)
    readonly property CustomerDetailModel detail: detailModel

    objectName: "customerDetailView"
    color: AppTheme.current.background

    CustomerDetailModel {
        id: detailModel

        session: builder.session
        customerId: root.recordId
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        DesignSidebar {
            Layout.fillHeight: true
            visible: !root.narrow
            selectedTab: 1
            onTabSelected: tab => Navigator.replaceAll("/home", { tab: tab })
        }

        AccountDataBuilder {
            id: builder

            Layout.fillWidth: true
            Layout.fillHeight: true
            page: detailModel.found ? pageComponent : notFound
        }
    }

    // The inline components reach this page's ids; Qt 6.4's qmllint cannot tell that they are bound to it.
    // qmllint disable unqualified
    Component {
        id: notFound

        Item {
            Label {
                objectName: "customerNotFound"
                anchors.centerIn: parent
                text: CustomerTexts.t.customer_not_found
                color: AppTheme.current.mutedText
                font.pixelSize: 16
            }
        }
    }

    Component {
        id: pageComponent

        Flickable {
            id: flick

            contentHeight: pageColumn.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar {}

            Column {
                id: pageColumn

                readonly property bool sideBySide: width >= DesignRules.detailColumnsFrom

                x: root.narrow ? 16 : 32
                width: flick.width - 2 * x
                topPadding: root.narrow ? 12 : 20
                bottomPadding: 32
                spacing: 18

                RowLayout {
                    width: pageColumn.width

                    DesignTextButton {
                        objectName: "customerDetailBack"
                        label: CustomerTexts.t.detail_back
                        iconName: "chevron_left"
                        iconLeading: true
                        mirrorIconInRtl: true
                        onClicked: Navigator.back()
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                    SyncStatusBadge {}
                }

                DesignHeader {
                    width: pageColumn.width
                    title: detailModel.name
                    subtitle: detailModel.phone

                    DesignAction {
                        objectName: "detailRecordPayment"
                        label: CustomerTexts.t.record_payment
                        iconName: "payments"
                        primary: true
                        onClicked: Navigator.customerAction("/payments/create", detailModel.customerId)
                    }
                    DesignAction {
                        objectName: "detailNewInvoice"
                        label: CustomerTexts.t.new_invoice
                        iconName: "receipt_long"
                        onClicked: Navigator.customerAction("/invoices/create", detailModel.customerId)
                    }
                    DesignAction {
                        objectName: "detailStatement"
                        label: CustomerTexts.t.statement
                        iconName: "print"
                        onClicked: Navigator.push("/customers/statement", { id: detailModel.customerId })
                    }
                    DesignAction {
                        objectName: "detailCorrectBalance"
                        label: CustomerTexts.t.correct_balance
                        iconName: "edit"
                        onClicked: correctionDialog.open()
                    }
                }

                DesignStats {
                    width: pageColumn.width

                    DesignStat {
                        label: CustomerTexts.t.card_invoiced
                        value: detailModel.cards.invoiced
                        iconName: "receipt_long"
                    }
                    DesignStat {
                        label: CustomerTexts.t.card_paid
                        value: detailModel.cards.paid
                        iconName: "payments"
                    }
                    DesignStat {
                        objectName: "detailOutstandingCard"
                        label: detailModel.cards.outstandingLabel
                        value: detailModel.cards.outstanding
                        iconName: "account_balance_wallet"
                        highlighted: true
                    }
                    DesignStat {
                        label: CustomerTexts.t.card_overdue
                        value: detailModel.cards.overdue
                        iconName: "warning"
                        accent: AppTheme.current.overdue
                        highlighted: true
                    }
                }

                GridLayout {
                    width: pageColumn.width
                    columns: pageColumn.sideBySide ? 2 : 1
                    columnSpacing: 18
                    rowSpacing: 18

                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 2
                        Layout.alignment: Qt.AlignTop
                        spacing: 18

                        DesignPanel {
                            Layout.fillWidth: true

                            Column {
                                width: parent.width
                                padding: 16
                                spacing: 12

                                Flow {
                                    width: parent.width - 32
                                    spacing: 10

                                    SegmentedSelector {
                                        objectName: "detailTabs"
                                        options: [{ value: 0, label: CustomerTexts.t.tab_invoices },
                                            { value: 1, label: CustomerTexts.t.tab_payments },
                                            { value: 2, label: CustomerTexts.t.tab_statement }]
                                        current: detailModel.tab
                                        onChosen: value => {
                                            if (value === 2)
                                                Navigator.push("/customers/statement", { id: detailModel.customerId });
                                            else
                                                detailModel.tab = value;
                                        }
                                    }
                                    ChoiceBox {
                                        objectName: "detailInvoiceFilter"
                                        visible: detailModel.tab === 0
                                        implicitHeight: 36
                                        model: [CustomerTexts.t.invoice_filter_all, CustomerTexts.t.status_posted,
                                            CustomerTexts.t.status_draft, CustomerTexts.t.status_voided]
                                        currentIndex: ["all", "posted", "draft", "voided"].indexOf(detailModel.invoiceFilter)
                                        onActivated: index => detailModel.invoiceFilter = ["all", "posted", "draft", "voided"][index]
                                    }
                                }

                                DesignTable {
                                    objectName: "detailTabTable"
                                    width: parent.width - 32
                                    minimumWidth: 650
                                    rowHeight: 54
                                    columns: detailModel.tab === 0
                                             ? [CustomerTexts.t.col_invoice_number, CustomerTexts.t.col_date, CustomerTexts.t.col_status,
                                                CustomerTexts.t.col_value, CustomerTexts.t.col_actions]
                                             : [CustomerTexts.t.col_date, CustomerTexts.t.col_description, CustomerTexts.t.col_value,
                                                CustomerTexts.t.col_actions]
                                    rows: detailModel.tabTable
                                    cell: Component {
                                        AccountCell {}
                                    }
                                }
                                Label {
                                    objectName: "detailNoMovements"
                                    visible: detailModel.tabRows.length === 0
                                    width: parent.width - 32
                                    horizontalAlignment: Text.AlignHCenter
                                    text: CustomerTexts.t.no_movements
                                    color: AppTheme.current.mutedText
                                    font.pixelSize: 14
                                    padding: 12
                                }
                                RowLayout {
                                    width: parent.width - 32

                                    Label {
                                        objectName: "detailFooterCount"
                                        Layout.fillWidth: true
                                        text: detailModel.footerCount
                                        color: AppTheme.current.mutedText
                                        font.pixelSize: 13
                                        horizontalAlignment: Text.AlignLeft
                                    }
                                    Label {
                                        text: detailModel.footerTotal
                                        color: AppTheme.current.text
                                        font.pixelSize: 14
                                        font.weight: Font.Bold
                                    }
                                }
                            }
                        }

                        DesignPanel {
                            Layout.fillWidth: true
                            title: CustomerTexts.t.latest_movements

                            DesignTable {
                                width: parent.width
                                minimumWidth: 650
                                rowHeight: 54
                                columns: [CustomerTexts.t.col_date, CustomerTexts.t.col_type, CustomerTexts.t.col_description,
                                    CustomerTexts.t.col_amount]
                                rows: detailModel.movementsTable
                                cell: Component {
                                    AccountCell {}
                                }
                            }
                        }
                    }

                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.alignment: Qt.AlignTop
                        spacing: 18

                        DesignPanel {
                            Layout.fillWidth: true
                            title: CustomerTexts.t.dues_due

                            Column {
                                width: parent.width
                                padding: 16
                                spacing: 10

                                Repeater {
                                    model: detailModel.dues

                                    delegate: RowLayout {
                                        id: dueRow

                                        required property var modelData

                                        width: parent.width - 32
                                        spacing: 10

                                        AppIcon {
                                            name: "calendar_month"
                                            color: dueRow.modelData.overdue ? AppTheme.current.overdue : AppTheme.current.mutedText
                                        }
                                        Label {
                                            Layout.fillWidth: true
                                            text: dueRow.modelData.date
                                            color: AppTheme.current.text
                                            font.pixelSize: 14
                                            horizontalAlignment: Text.AlignLeft
                                        }
                                        Label {
                                            text: dueRow.modelData.amount
                                            color: dueRow.modelData.overdue ? AppTheme.current.overdue : AppTheme.current.text
                                            font.pixelSize: 14
                                            font.weight: Font.Bold
                                        }
                                        DesignPill {
                                            label: dueRow.modelData.pill
                                            tone: dueRow.modelData.overdue ? AppTheme.current.overdue : AppTheme.current.settled
                                        }
                                    }
                                }
                                Label {
                                    visible: detailModel.dues.length === 0
                                    width: parent.width - 32
                                    horizontalAlignment: Text.AlignHCenter
                                    text: CustomerTexts.t.no_dues
                                    color: AppTheme.current.mutedText
                                    font.pixelSize: 14
                                }
                            }
                        }

                        CustomerCollectionPanel {
                            Layout.fillWidth: true
                            accountData: builder.session.data
                            customerId: detailModel.customerId
                        }

                        DesignPanel {
                            Layout.fillWidth: true
                            title: CustomerTexts.t.customer_data
                            trailing: Component {
                                DesignTextButton {
                                    objectName: "detailEditCustomer"
                                    label: CustomerTexts.t.edit_data
                                    iconName: "edit"
                                    onClicked: Navigator.push("/customers/create", { id: detailModel.customerId, edit: true })
                                }
                            }

                            Column {
                                width: parent.width
                                padding: 16
                                spacing: 12

                                Repeater {
                                    model: [{ icon: "call", caption: CustomerTexts.t.phone, value: detailModel.details.phone, ltr: true },
                                        { icon: "calendar_month", caption: CustomerTexts.t.created_at, value: detailModel.details.createdAt },
                                        { icon: "info", caption: CustomerTexts.t.notes, value: detailModel.details.notes }]
                                        .concat(detailModel.details.discounts ? [{ icon: "receipt", caption: CustomerTexts.t.discounts,
                                                                                  value: detailModel.details.discounts }] : [])

                                    delegate: RowLayout {
                                        id: dataRow

                                        required property var modelData

                                        width: parent.width - 32
                                        spacing: 10

                                        AppIcon {
                                            Layout.alignment: Qt.AlignTop
                                            name: dataRow.modelData.icon
                                            color: AppTheme.current.primary
                                        }
                                        Column {
                                            Layout.fillWidth: true
                                            spacing: 2

                                            Label {
                                                width: parent.width
                                                text: dataRow.modelData.caption
                                                color: AppTheme.current.mutedText
                                                font.pixelSize: 12
                                                horizontalAlignment: Text.AlignLeft
                                            }
                                            Label {
                                                width: parent.width
                                                text: dataRow.modelData.value
                                                color: AppTheme.current.text
                                                font.pixelSize: 14
                                                wrapMode: Text.WordWrap
                                                horizontalAlignment: Text.AlignLeft
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
    // qmllint enable unqualified

    BalanceCorrectionDialog {
        id: correctionDialog

        correction: detailModel.balanceCorrection
    }
}
