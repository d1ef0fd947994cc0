import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Marqen.App

// The shop at a glance: today's and this month's figures, recent activity, dues, balances and collections.
AccountDataBuilder {
    id: root

    readonly property bool narrow: DesignRules.narrowWindow(Window.width)
    readonly property HomeOverviewModel overview: overviewModel
    // The home shell: the activity filter, chart days and search outlive a tab switch there.
    property PageStates shell: null

    objectName: "homeOverviewView"
    page: root.narrow ? narrowPage : widePage

    HomeOverviewModel {
        id: overviewModel
        session: root.session
        shell: root.shell
    }

    // The inline components reach this page's ids; Qt 6.4's qmllint cannot tell that they are bound to it.
    // qmllint disable unqualified
    component ActivityPanel: DesignPanel {
        title: CustomerTexts.t.recent_activity
        trailing: Component {
            SegmentedSelector {
                objectName: "activityFilter"
                options: [{ value: 0, label: CustomerTexts.t.filter_all },
                    { value: 1, label: CustomerTexts.t.filter_invoices },
                    { value: 2, label: CustomerTexts.t.filter_payments }]
                current: overviewModel.activityFilter
                onChosen: value => overviewModel.activityFilter = value
            }
        }

        Column {
            width: parent.width

            DesignTable {
                objectName: "activityTable"
                width: parent.width
                minimumWidth: 650
                rowHeight: 42
                columns: [CustomerTexts.t.col_customer, CustomerTexts.t.col_operation, CustomerTexts.t.col_datetime,
                    CustomerTexts.t.col_amount, CustomerTexts.t.col_status]
                columnWeights: [2.2, 1.3, 1.3, 1.5, 1.1]
                rows: overviewModel.activityTable
                cell: Component {
                    AccountCell {}
                }
            }
            Label {
                objectName: "activityEmpty"
                visible: overviewModel.activity.length === 0
                width: parent.width
                padding: 16
                horizontalAlignment: Text.AlignHCenter
                text: CustomerTexts.t.no_activity
                color: AppTheme.current.mutedText
                font.pixelSize: 14
            }
        }
    }

    component DuesPanel: DesignPanel {
        title: CustomerTexts.t.dues_title
        trailing: Component {
            DesignTextButton {
                label: CustomerTexts.t.show_all
                iconName: "chevron_right"
                mirrorIconInRtl: true
                onClicked: Navigator.push("/invoices", { installments: true })
            }
        }

        Column {
            width: parent.width

            DesignTable {
                objectName: "duesTable"
                width: parent.width
                minimumWidth: 470
                rowHeight: 48
                columns: [CustomerTexts.t.col_customer, CustomerTexts.t.col_due_date, CustomerTexts.t.col_amount,
                    CustomerTexts.t.col_status]
                rows: overviewModel.duesTable
                cell: Component {
                    AccountCell {}
                }
            }
            Label {
                visible: overviewModel.dues.length === 0
                width: parent.width
                padding: 16
                horizontalAlignment: Text.AlignHCenter
                text: CustomerTexts.t.no_dues
                color: AppTheme.current.mutedText
                font.pixelSize: 14
            }
        }
    }

    component BalancesPanel: DesignPanel {
        title: CustomerTexts.t.balances_title
        trailing: Component {
            DesignTextButton {
                label: CustomerTexts.t.show_all
                iconName: "chevron_right"
                mirrorIconInRtl: true
                onClicked: Navigator.push("/customers")
            }
        }

        DesignTable {
            objectName: "balancesTable"
            width: parent.width
            minimumWidth: 400
            rowHeight: 42
            columns: [CustomerTexts.t.col_customer, CustomerTexts.t.col_balance_due, ""]
            columnWeights: [2.4, 1.6, 0.6]
            rows: overviewModel.balancesTable
            cell: Component {
                AccountCell {}
            }
        }
    }

    component CollectionPanel: DesignPanel {
        title: CustomerTexts.t.collection_title
        trailing: Component {
            ChoiceBox {
                objectName: "chartDays"
                implicitHeight: 36
                model: [CustomerTexts.t.last_7_days, CustomerTexts.t.last_14_days]
                currentIndex: overviewModel.chartDays === 14 ? 1 : 0
                onActivated: index => overviewModel.chartDays = index === 1 ? 14 : 7
            }
        }

        CollectionChart {
            objectName: "collectionChart"
            x: 16
            width: parent.width - 32
            bars: overviewModel.chart
        }
    }

    Component {
        id: widePage

        Flickable {
            id: wideFlick

            objectName: "homeWide"
            contentHeight: wideColumn.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar {}

            Column {
                id: wideColumn

                readonly property bool twoColumns: width >= DesignRules.overviewColumnsFrom
                readonly property real startWidth: (width - 18) * 6 / 11
                readonly property real endWidth: width - 18 - startWidth

                x: 32
                width: wideFlick.width - 64
                topPadding: 24
                bottomPadding: 32
                spacing: 20

                DesignHeader {
                    width: wideColumn.width
                    objectName: "tabTitle"
                    title: CustomerTexts.t.home_title
                    subtitle: CustomerTexts.t.home_subtitle

                    Column {
                        spacing: 10

                        SearchTextField {
                            objectName: "homeSearch"
                            width: Math.min(Window.width >= DesignRules.overviewPickersWideFrom ? 460 : 240, wideColumn.width)
                            text: overviewModel.searchText
                            placeholderText: CustomerTexts.t.home_search_hint
                            clearText: CustomerTexts.t.clear_choice
                            onTextEdited: overviewModel.searchText = text
                            onCleared: overviewModel.searchText = ""
                        }
                        Flow {
                            width: Math.min(Window.width >= DesignRules.overviewPickersWideFrom ? 460 : 240, wideColumn.width)
                            spacing: 8

                            SyncStatusBadge {}
                            DesignAction {
                                objectName: "homeNewCustomer"
                                label: CustomerTexts.t.new_customer
                                iconName: "person"
                                onClicked: Navigator.push("/customers/create")
                            }
                            DesignAction {
                                objectName: "homeRecordPayment"
                                label: CustomerTexts.t.record_payment
                                iconName: "payments"
                                onClicked: Navigator.push("/payments/create")
                            }
                            DesignAction {
                                objectName: "homeTodayCollections"
                                label: CollectionTexts.t.today_entry
                                iconName: "schedule"
                                onClicked: Navigator.push("/collections")
                            }
                            DesignAction {
                                objectName: "homeNewInvoice"
                                label: CustomerTexts.t.new_invoice
                                iconName: "add"
                                primary: true
                                onClicked: Navigator.push("/invoices/create")
                            }
                        }
                    }
                }

                DesignStats {
                    width: wideColumn.width

                    DesignStat {
                        label: CustomerTexts.t.total_due
                        value: overviewModel.figures.totalDue
                        iconName: "account_balance_wallet"
                        highlighted: true
                    }
                    DesignStat {
                        label: CustomerTexts.t.today_collection
                        value: overviewModel.figures.todayCollection
                        iconName: "payments"
                    }
                    DesignStat {
                        label: CustomerTexts.t.total_collected
                        value: overviewModel.figures.totalCollected
                        iconName: "trending_up"
                    }
                    DesignStat {
                        label: CustomerTexts.t.customer_count
                        value: overviewModel.figures.customerCount
                        iconName: "group"
                        accent: AppTheme.current.info
                    }
                    DesignStat {
                        label: CustomerTexts.t.month_installments
                        value: overviewModel.figures.monthInstallments
                        iconName: "calendar_month"
                        accent: AppTheme.current.secondary
                    }
                    DesignStat {
                        label: CustomerTexts.t.overdue_amounts
                        value: overviewModel.figures.overdueAmounts
                        iconName: "warning"
                        accent: AppTheme.current.overdue
                        highlighted: true
                    }
                }

                GridLayout {
                    width: wideColumn.width
                    columns: wideColumn.twoColumns ? 2 : 1
                    columnSpacing: 18
                    rowSpacing: 18

                    ActivityPanel {
                        Layout.row: 0
                        Layout.column: 0
                        Layout.preferredWidth: wideColumn.twoColumns ? wideColumn.startWidth : wideColumn.width
                        Layout.alignment: Qt.AlignTop
                    }
                    DuesPanel {
                        Layout.row: wideColumn.twoColumns ? 0 : 3
                        Layout.column: wideColumn.twoColumns ? 1 : 0
                        Layout.preferredWidth: wideColumn.twoColumns ? wideColumn.endWidth : wideColumn.width
                        Layout.alignment: Qt.AlignTop
                    }
                    CollectionPanel {
                        Layout.row: 1
                        Layout.column: 0
                        Layout.preferredWidth: wideColumn.twoColumns ? wideColumn.startWidth : wideColumn.width
                        Layout.alignment: Qt.AlignTop
                    }
                    BalancesPanel {
                        Layout.row: wideColumn.twoColumns ? 1 : 2
                        Layout.column: wideColumn.twoColumns ? 1 : 0
                        Layout.preferredWidth: wideColumn.twoColumns ? wideColumn.endWidth : wideColumn.width
                        Layout.alignment: Qt.AlignTop
                    }
                }

                MonthlyCollectionsPanel {
                    width: wideColumn.width
                    accountData: root.session.data
                }
            }
        }
    }

    Component {
        id: narrowPage

        Flickable {
            id: narrowFlick

            objectName: "homeNarrow"
            contentHeight: narrowColumn.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Column {
                id: narrowColumn

                x: 16
                width: narrowFlick.width - 32
                topPadding: 16
                bottomPadding: 24
                spacing: 14

                Column {
                    width: narrowColumn.width
                    spacing: 2

                    Label {
                        objectName: "homeGreeting"
                        width: parent.width
                        text: overviewModel.greeting
                        color: AppTheme.current.text
                        font.pixelSize: 22
                        font.weight: Font.Bold
                        elide: Text.ElideRight
                        horizontalAlignment: Text.AlignLeft
                        Accessible.role: Accessible.Heading
                    }
                    Label {
                        width: parent.width
                        text: overviewModel.today
                        color: AppTheme.current.mutedText
                        font.pixelSize: 13
                        horizontalAlignment: Text.AlignLeft
                    }
                }

                MobileStat {
                    width: narrowColumn.width
                    large: true
                    label: CustomerTexts.t.total_due
                    value: overviewModel.figures.totalDue
                    note: CustomerTexts.t.total_due_note
                    iconName: "account_balance_wallet"
                }

                MobileStatRow {
                    width: narrowColumn.width

                    MobileStat {
                        label: CustomerTexts.t.tile_overdue
                        value: overviewModel.figures.overdueAmounts
                        tone: AppTheme.current.overdue
                    }
                    MobileStat {
                        label: CustomerTexts.t.tile_month_installments
                        value: overviewModel.figures.monthInstallments
                    }
                    MobileStat {
                        label: CustomerTexts.t.today_collection
                        value: overviewModel.figures.todayCollection
                    }
                }

                Label {
                    width: narrowColumn.width
                    text: CustomerTexts.t.quick_actions
                    color: AppTheme.current.text
                    font.pixelSize: 15
                    font.weight: Font.Bold
                    horizontalAlignment: Text.AlignLeft
                }
                Row {
                    width: narrowColumn.width
                    spacing: 10

                    DesignAction {
                        objectName: "homeRecordPayment"
                        width: (parent.width - 10) / 2
                        label: CustomerTexts.t.record_payment
                        iconName: "payments"
                        onClicked: Navigator.push("/payments/create")
                    }
                    DesignAction {
                        objectName: "homeNewCustomer"
                        width: (parent.width - 10) / 2
                        label: CustomerTexts.t.new_customer
                        iconName: "person"
                        onClicked: Navigator.push("/customers/create")
                    }
                }
                DesignAction {
                    objectName: "homeTodayCollections"
                    width: narrowColumn.width
                    label: CollectionTexts.t.today_entry
                    iconName: "schedule"
                    onClicked: Navigator.push("/collections")
                }

                MobileSectionTitle {
                    width: narrowColumn.width
                    title: CustomerTexts.t.dues_title
                    canShowAll: true
                    onShowAll: Navigator.push("/invoices", { installments: true })
                }
                DesignPanel {
                    width: narrowColumn.width

                    Column {
                        width: parent.width
                        padding: 6

                        Repeater {
                            model: overviewModel.dues.slice(0, 3)

                            delegate: ItemDelegate {
                                id: dueItem

                                required property var modelData

                                width: parent.width - 12
                                text: modelData.customerName
                                Accessible.name: modelData.customerName + " " + modelData.label + " " + modelData.amount
                                onClicked: Navigator.openCustomer(modelData.customerId)

                                background: Rectangle {
                                    radius: 8
                                    color: dueItem.hovered || dueItem.visualFocus ? AppTheme.current.recordHighlight : "transparent"
                                }

                                contentItem: RowLayout {
                                    spacing: 10

                                    AppIcon {
                                        name: "calendar_month"
                                        color: AppTheme.current[dueItem.modelData.tone]
                                    }
                                    Column {
                                        Layout.fillWidth: true
                                        spacing: 2

                                        Label {
                                            width: parent.width
                                            text: dueItem.modelData.customerName
                                            color: AppTheme.current.text
                                            font.pixelSize: 14
                                            font.weight: Font.DemiBold
                                            elide: Text.ElideRight
                                            horizontalAlignment: Text.AlignLeft
                                        }
                                        Label {
                                            width: parent.width
                                            text: dueItem.modelData.label
                                            color: AppTheme.current[dueItem.modelData.tone]
                                            font.pixelSize: 12
                                            horizontalAlignment: Text.AlignLeft
                                        }
                                    }
                                    Label {
                                        text: dueItem.modelData.amount
                                        color: AppTheme.current[dueItem.modelData.tone]
                                        font.pixelSize: 14
                                        font.weight: Font.Bold
                                    }
                                }
                            }
                        }
                        Label {
                            visible: overviewModel.dues.length === 0
                            width: parent.width - 12
                            padding: 12
                            horizontalAlignment: Text.AlignHCenter
                            text: CustomerTexts.t.no_dues
                            color: AppTheme.current.mutedText
                            font.pixelSize: 14
                        }
                    }
                }

                MobileSectionTitle {
                    width: narrowColumn.width
                    title: CustomerTexts.t.recent_activity
                    canShowAll: true
                    onShowAll: Navigator.push("/payments")
                }
                DesignPanel {
                    width: narrowColumn.width

                    Column {
                        width: parent.width
                        padding: 6

                        Repeater {
                            model: overviewModel.activity.slice(0, 3)

                            delegate: ItemDelegate {
                                id: activityItem

                                required property var modelData

                                width: parent.width - 12
                                text: modelData.customerName
                                Accessible.name: modelData.customerName + " " + modelData.kind + " " + modelData.amount
                                onClicked: Navigator.openCustomer(modelData.customerId)

                                background: Rectangle {
                                    radius: 8
                                    color: activityItem.hovered || activityItem.visualFocus ? AppTheme.current.recordHighlight : "transparent"
                                }

                                contentItem: RowLayout {
                                    spacing: 10

                                    AppIcon {
                                        name: activityItem.modelData.payment ? "arrow_upward" : "receipt_long"
                                        color: activityItem.modelData.payment ? AppTheme.current.primary : AppTheme.current.secondary
                                    }
                                    Column {
                                        Layout.fillWidth: true
                                        spacing: 2

                                        Label {
                                            width: parent.width
                                            text: activityItem.modelData.customerName
                                            color: AppTheme.current.text
                                            font.pixelSize: 14
                                            font.weight: Font.DemiBold
                                            elide: Text.ElideRight
                                            horizontalAlignment: Text.AlignLeft
                                        }
                                        Label {
                                            width: parent.width
                                            text: activityItem.modelData.kind + " · " + activityItem.modelData.date
                                            color: AppTheme.current.mutedText
                                            font.pixelSize: 12
                                            horizontalAlignment: Text.AlignLeft
                                        }
                                    }
                                    Label {
                                        text: activityItem.modelData.signedAmount
                                        color: activityItem.modelData.payment ? AppTheme.current.primary : AppTheme.current.strongValue
                                        font.pixelSize: 14
                                        font.weight: Font.Bold
                                    }
                                }
                            }
                        }
                        Label {
                            visible: overviewModel.activity.length === 0
                            width: parent.width - 12
                            padding: 12
                            horizontalAlignment: Text.AlignHCenter
                            text: CustomerTexts.t.no_activity
                            color: AppTheme.current.mutedText
                            font.pixelSize: 14
                        }
                    }
                }
            }
        }
    }
    // qmllint enable unqualified
}
