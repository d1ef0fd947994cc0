import QtQuick
import QtQuick.Controls
import Marqen.App

// Every customer with what they were invoiced, paid and still owe: a paged table from 600 wide, cards below.
AccountDataBuilder {
    id: root

    readonly property bool narrow: DesignRules.narrowWindow(Window.width)
    readonly property CustomersListModel list: listModel
    // The home shell this list is a tab of: its search, filter, sort and page outlive a tab switch there.
    property PageStates shell: null

    objectName: "customersListView"
    page: root.narrow ? narrowPage : widePage

    CustomersListModel {
        id: listModel
        session: root.session
        shell: root.shell
    }

    // The inline components reach this page's ids; Qt 6.4's qmllint cannot tell that they are bound to it.
    // qmllint disable unqualified
    Component {
        id: widePage

        Flickable {
            id: wideFlick

            objectName: "customersWide"
            contentHeight: wideColumn.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar {}

            Column {
                id: wideColumn

                x: 32
                width: wideFlick.width - 64
                topPadding: 24
                bottomPadding: 32
                spacing: 20

                DesignHeader {
                    width: wideColumn.width
                    objectName: "tabTitle"
                    title: CustomerTexts.t.customers_title
                    subtitle: CustomerTexts.t.customers_subtitle

                    SyncStatusBadge {}
                    DesignAction {
                        objectName: "newCustomerButton"
                        label: CustomerTexts.t.new_customer
                        iconName: "add"
                        primary: true
                        onClicked: Navigator.push("/customers/create")
                    }
                }

                DesignStats {
                    width: wideColumn.width

                    DesignStat {
                        label: CustomerTexts.t.customers_total
                        value: listModel.figures.customerCount
                        iconName: "group"
                        accent: AppTheme.current.info
                    }
                    DesignStat {
                        label: CustomerTexts.t.total_due
                        value: listModel.figures.totalDue
                        iconName: "account_balance_wallet"
                    }
                    DesignStat {
                        label: CustomerTexts.t.customers_overdue
                        value: listModel.figures.overdueCustomers
                        iconName: "warning"
                        accent: AppTheme.current.overdue
                        highlighted: true
                    }
                }

                DesignPanel {
                    width: wideColumn.width

                    Column {
                        width: parent.width
                        padding: 16
                        spacing: 14

                        Flow {
                            id: controls

                            width: parent.width - 32
                            spacing: 12

                            SearchTextField {
                                objectName: "customersSearch"
                                width: controls.width >= DesignRules.roomyFieldFrom ? 360 : controls.width
                                text: listModel.searchText
                                placeholderText: CustomerTexts.t.customers_search_hint
                                clearText: CustomerTexts.t.clear_choice
                                onTextEdited: listModel.searchText = text
                                onCleared: listModel.searchText = ""
                            }
                            SegmentedSelector {
                                objectName: "customersStatusSelector"
                                options: [{ value: 0, label: CustomerTexts.t.filter_all },
                                    { value: 1, label: CustomerTexts.t.filter_owing },
                                    { value: 2, label: CustomerTexts.t.filter_settled }]
                                current: listModel.statusFilter
                                onChosen: value => listModel.statusFilter = value
                            }
                            ChoiceBox {
                                objectName: "customersSort"
                                implicitHeight: 40
                                model: [CustomerTexts.t.sort_newest, CustomerTexts.t.sort_name]
                                currentIndex: listModel.newestFirst ? 0 : 1
                                onActivated: index => listModel.newestFirst = index === 0
                            }
                        }

                        DesignTable {
                            objectName: "customersTable"
                            width: parent.width - 32
                            minimumWidth: 1050
                            rowHeight: 68
                            columns: [CustomerTexts.t.col_customer, CustomerTexts.t.col_invoiced, CustomerTexts.t.col_paid,
                                CustomerTexts.t.col_remaining, CustomerTexts.t.col_last_dealing, CustomerTexts.t.col_status, ""]
                            columnWeights: [3.2, 1.5, 1.5, 1.5, 1.3, 1.3, 0.6]
                            rows: listModel.pageTable
                            cell: Component {
                                AccountCell {}
                            }
                        }

                        Label {
                            objectName: "customersEmpty"
                            visible: listModel.pageRows.length === 0
                            width: parent.width - 32
                            topPadding: 8
                            bottomPadding: 16
                            horizontalAlignment: Text.AlignHCenter
                            text: CustomerTexts.t.no_matching_customers
                            color: AppTheme.current.mutedText
                            font.pixelSize: 14
                        }
                    }
                }

                Flow {
                    objectName: "customersPager"
                    width: wideColumn.width
                    spacing: 8

                    Label {
                        objectName: "customersPagerText"
                        height: 40
                        verticalAlignment: Text.AlignVCenter
                        text: listModel.pager.text
                        color: AppTheme.current.mutedText
                        font.pixelSize: 14
                        rightPadding: 12
                        leftPadding: 12
                    }
                    DesignIconButton {
                        objectName: "previousPage"
                        iconName: "chevron_right"
                        toolTipText: CustomerTexts.t.previous_page
                        // Points back towards where reading starts.
                        mirrorInRtl: false
                        rotation: LocaleService.isArabic ? 0 : 180
                        enabled: listModel.pager.hasPrevious
                        onClicked: listModel.page = listModel.pager.shownPage - 1
                    }
                    Repeater {
                        model: listModel.pager.numbers

                        delegate: Button {
                            id: pageButton

                            required property int modelData
                            readonly property bool current: modelData === listModel.pager.shownPage

                            objectName: "pageButton" + (modelData + 1)
                            text: String(modelData + 1)
                            implicitWidth: 40
                            implicitHeight: 40
                            topInset: 0
                            bottomInset: 0
                            Accessible.name: CustomerTexts.t.page_number.arg(modelData + 1)
                            Accessible.role: Accessible.Button
                            Keys.onReturnPressed: clicked()
                            onClicked: listModel.page = modelData

                            contentItem: Label {
                                text: pageButton.text
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                color: pageButton.current ? AppTheme.current.onPrimary : AppTheme.current.text
                                font.weight: pageButton.current ? Font.Bold : Font.Normal
                            }
                            background: Rectangle {
                                radius: 8
                                color: pageButton.current ? AppTheme.current.primary : AppTheme.current.surface
                                border.width: pageButton.visualFocus ? 2 : 1
                                border.color: pageButton.visualFocus ? AppTheme.current.text : AppTheme.current.outline
                            }
                        }
                    }
                    DesignIconButton {
                        objectName: "nextPage"
                        iconName: "chevron_left"
                        toolTipText: CustomerTexts.t.next_page
                        rotation: LocaleService.isArabic ? 0 : 180
                        enabled: listModel.pager.hasNext
                        onClicked: listModel.page = listModel.pager.shownPage + 1
                    }
                }
            }
        }
    }

    Component {
        id: narrowPage

        Flickable {
            id: narrowFlick

            objectName: "customersNarrow"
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

                Item {
                    width: narrowColumn.width
                    height: newButton.implicitHeight

                    Label {
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                        text: CustomerTexts.t.customers_title
                        color: AppTheme.current.text
                        font.pixelSize: 22
                        font.weight: Font.Bold
                        Accessible.role: Accessible.Heading
                    }
                    DesignAction {
                        id: newButton

                        objectName: "newCustomerButton"
                        anchors.right: parent.right
                        label: CustomerTexts.t.new_customer
                        iconName: "add"
                        primary: true
                        onClicked: Navigator.push("/customers/create")
                    }
                }

                MobileStatRow {
                    width: narrowColumn.width

                    MobileStat {
                        label: CustomerTexts.t.customers_total
                        value: listModel.figures.customerCount
                        tone: AppTheme.current.info
                    }
                    MobileStat {
                        label: CustomerTexts.t.total_due
                        value: listModel.figures.totalDue
                    }
                    MobileStat {
                        label: CustomerTexts.t.customers_overdue_short
                        value: listModel.figures.overdueCustomers
                        tone: AppTheme.current.overdue
                    }
                }

                SearchTextField {
                    objectName: "customersSearch"
                    width: narrowColumn.width
                    text: listModel.searchText
                    placeholderText: CustomerTexts.t.customers_search_hint
                    clearText: CustomerTexts.t.clear_choice
                    onTextEdited: listModel.searchText = text
                    onCleared: listModel.searchText = ""
                }

                MobileFilters {
                    width: narrowColumn.width
                    options: [{ value: 0, label: CustomerTexts.t.filter_all },
                        { value: 1, label: CustomerTexts.t.chip_owing },
                        { value: 3, label: CustomerTexts.t.chip_overdue },
                        { value: 2, label: CustomerTexts.t.chip_settled }]
                    selected: listModel.statusFilter
                    onOptionChosen: value => listModel.statusFilter = value
                    trailing: Component {
                        DesignIconButton {
                            objectName: "customersSortToggle"
                            iconName: "filter_list"
                            toolTipText: listModel.newestFirst ? CustomerTexts.t.sort_by_name : CustomerTexts.t.sort_newest_first
                            onClicked: listModel.newestFirst = !listModel.newestFirst
                        }
                    }
                }

                Repeater {
                    model: listModel.cards

                    delegate: MobileRecordCard {
                        id: card

                        required property var modelData

                        objectName: "customerCard"
                        width: narrowColumn.width
                        text: modelData.name
                        onClicked: Navigator.openCustomer(modelData.id)

                        Row {
                            width: card.availableWidth
                            spacing: 10

                            DesignAvatar {
                                anchors.verticalCenter: parent.verticalCenter
                                name: card.modelData.name
                            }
                            Column {
                                width: parent.width - 42 - amountColumn.width - cardMenu.width - 30
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 3

                                Label {
                                    width: parent.width
                                    text: card.modelData.name
                                    color: AppTheme.current.text
                                    font.pixelSize: 15
                                    font.weight: Font.Bold
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    horizontalAlignment: Text.AlignLeft
                                }
                                Label {
                                    width: parent.width
                                    text: card.modelData.phone
                                    color: AppTheme.current.mutedText
                                    font.pixelSize: 12
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    horizontalAlignment: LocaleService.isArabic ? Text.AlignRight : Text.AlignLeft
                                    LayoutMirroring.enabled: false
                                }
                                Row {
                                    spacing: 6

                                    DesignPill {
                                        label: card.modelData.pill
                                        tone: AppTheme.current[card.modelData.pillTone]
                                    }
                                    Label {
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: card.modelData.invoices
                                        color: AppTheme.current.mutedText
                                        font.pixelSize: 12
                                    }
                                }
                            }
                            Column {
                                id: amountColumn

                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 2

                                Label {
                                    text: CustomerTexts.t.remaining
                                    color: AppTheme.current.mutedText
                                    font.pixelSize: 12
                                }
                                Label {
                                    text: card.modelData.remaining
                                    color: AppTheme.current[card.modelData.remainingTone]
                                    font.pixelSize: 14
                                    font.weight: Font.Bold
                                }
                            }
                            CustomerMenu {
                                id: cardMenu

                                anchors.verticalCenter: parent.verticalCenter
                                customerId: card.modelData.id
                                customerName: card.modelData.name
                                horizontalDots: true
                                onDeleteConfirmed: id => listModel.deleteCustomer(id)
                            }
                        }
                    }
                }

                Label {
                    objectName: "customersEmpty"
                    visible: listModel.cards.length === 0
                    width: narrowColumn.width
                    topPadding: 16
                    horizontalAlignment: Text.AlignHCenter
                    text: CustomerTexts.t.no_matching_customers
                    color: AppTheme.current.mutedText
                    font.pixelSize: 14
                }

                MobileLoadMore {
                    width: narrowColumn.width
                    visible: listModel.matchingCount > 0
                    shown: listModel.pager.cardsShown
                    total: listModel.matchingCount
                    noun: CustomerTexts.t.noun_customer
                    canLoadMore: listModel.pager.canLoadMore
                    onLoadMore: listModel.loadMore()
                }
            }
        }
    }
    // qmllint enable unqualified
}
