import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Marqen.App

// The invoices page: the invoices list and the installment schedule, wide (a table with pages) or narrow (cards
// loaded in batches).
Item {
    id: root

    property bool showInstallments: false
    readonly property bool narrow: DesignRules.narrowWindow(Window.width)

    objectName: "allInvoices"

    InvoicesPageModel {
        id: invoicesPage

        view: root.showInstallments ? 1 : 0
    }
    ToneColors {
        id: tones
    }

    // A customer's name in a table row: it opens the customer by a tap, or from the keyboard with Enter or Space.
    component CustomerLink: ItemDelegate {
        id: link

        required property string name
        required property string customerId
        // An unknown customer ("—") has no page to open.
        property bool openable: true

        objectName: "customerLink"
        enabled: openable
        focusPolicy: Qt.StrongFocus
        topPadding: 6
        bottomPadding: 6
        leftPadding: 8
        rightPadding: 8
        text: name
        Accessible.role: Accessible.Link
        Accessible.name: name
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        onClicked: Navigator.openCustomer(customerId)

        contentItem: Label {
            text: link.text
            color: link.hovered || link.visualFocus ? AppTheme.current.primaryText : AppTheme.current.text
            font.underline: link.hovered || link.visualFocus
            horizontalAlignment: Text.AlignLeft
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
        background: Rectangle {
            radius: 6
            color: "transparent"
            border.width: link.visualFocus ? 2 : 0
            border.color: AppTheme.current.primaryText
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: invoicesPage.loading
        running: visible
    }
    // In place of the page, not over it.
    Label {
        objectName: "invoicesLoadError"
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 420)
        visible: invoicesPage.error !== ""
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: invoicesPage.error
        font.pixelSize: 15
        color: AppTheme.current.error
    }

    Flickable {
        id: flick

        objectName: "invoicesScroll"
        anchors.fill: parent
        visible: invoicesPage.ready
        contentWidth: width
        contentHeight: pageColumn.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: pageColumn

            x: root.narrow ? 16 : 32
            y: root.narrow ? 12 : 28
            width: flick.width - 2 * x
            spacing: root.narrow ? 12 : 20

            // Wide header / narrow title.
            DesignHeader {
                visible: !root.narrow
                width: pageColumn.width
                title: InvoiceTexts.t.invoices_title
                subtitle: InvoiceTexts.t.invoices_subtitle

                DesignAction {
                    objectName: "openAging"
                    label: CollectionTexts.t.aging_entry
                    iconName: "schedule"
                    onClicked: Navigator.push("/invoices/aging")
                }
                DesignAction {
                    objectName: "exportInvoices"
                    label: InvoiceTexts.t.export
                    iconName: "upload"
                    onClicked: invoicesPage.exportWorkbook()
                }
                DesignAction {
                    objectName: "newInvoice"
                    label: InvoiceTexts.t.new_invoice
                    primary: true
                    onClicked: Navigator.push("/invoices/create", {})
                }
            }
            RowLayout {
                visible: root.narrow
                width: pageColumn.width

                Label {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: InvoiceTexts.t.invoices_title
                    color: AppTheme.current.text
                    font.pixelSize: 20
                    font.weight: Font.Bold
                }
                DesignIconButton {
                    objectName: "openAgingNarrow"
                    iconName: "schedule"
                    toolTipText: CollectionTexts.t.aging_title
                    onClicked: Navigator.push("/invoices/aging")
                }
                DesignIconButton {
                    objectName: "exportInvoicesNarrow"
                    iconName: "upload"
                    toolTipText: InvoiceTexts.t.export_invoices
                    onClicked: invoicesPage.exportWorkbook()
                }
            }

            // View switch.
            Row {
                visible: !root.narrow
                spacing: 8

                DesignTextButton {
                    objectName: "viewInvoices"
                    label: InvoiceTexts.t.view_invoices
                    textColor: invoicesPage.view === 0 ? AppTheme.current.primaryText : AppTheme.current.secondary
                    onClicked: invoicesPage.view = 0
                }
                DesignTextButton {
                    objectName: "viewSchedule"
                    label: invoicesPage.scheduleTabText
                    textColor: invoicesPage.view === 1 ? AppTheme.current.primaryText : AppTheme.current.secondary
                    onClicked: invoicesPage.view = 1
                }
            }
            RowLayout {
                visible: root.narrow
                width: pageColumn.width
                spacing: 0

                Repeater {
                    model: [InvoiceTexts.t.view_invoices, invoicesPage.scheduleTabText]

                    // qmllint disable unqualified
                    ItemDelegate {
                        id: viewTab

                        required property string modelData
                        required property int index

                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        text: modelData
                        Accessible.role: Accessible.PageTab
                        Accessible.name: modelData
                        Accessible.selected: invoicesPage.view === index
                        onClicked: invoicesPage.chooseView(index)
                        contentItem: Label {
                            text: viewTab.text
                            horizontalAlignment: Text.AlignHCenter
                            color: invoicesPage.view === viewTab.index ? AppTheme.current.primary : AppTheme.current.secondary
                            font.weight: Font.Bold
                            font.pixelSize: 14
                        }
                        background: Rectangle {
                            color: "transparent"
                            Rectangle {
                                anchors.bottom: parent.bottom
                                width: parent.width
                                height: invoicesPage.view === viewTab.index ? 3 : 1
                                color: invoicesPage.view === viewTab.index ? AppTheme.current.primary : AppTheme.current.outline
                            }
                        }
                    }
                    // qmllint enable unqualified
                }
            }

            // Figures.
            DesignStats {
                visible: !root.narrow
                width: pageColumn.width

                DesignStat {
                    label: InvoiceTexts.t.stat_count
                    value: invoicesPage.invoiceCountText
                    iconName: "receipt_long"
                    accent: AppTheme.current.info
                }
                DesignStat {
                    label: InvoiceTexts.t.stat_value
                    value: invoicesPage.invoiceValueText
                    iconName: "payments"
                }
                DesignStat {
                    label: InvoiceTexts.t.stat_credit
                    value: invoicesPage.creditCountText
                    iconName: "schedule"
                    accent: AppTheme.current.dueSoon
                }
                DesignStat {
                    objectName: "overdueStat"
                    label: InvoiceTexts.t.stat_overdue
                    value: invoicesPage.overdueText
                    iconName: "warning"
                    accent: AppTheme.current.overdue
                    highlighted: true
                }
            }
            MobileStatRow {
                visible: root.narrow
                width: pageColumn.width

                MobileStat {
                    label: InvoiceTexts.t.stat_count
                    value: invoicesPage.invoiceCountText
                    tone: AppTheme.current.info
                }
                MobileStat {
                    label: InvoiceTexts.t.stat_value
                    value: invoicesPage.invoiceValueText
                    tone: AppTheme.current.settled
                }
                MobileStat {
                    label: InvoiceTexts.t.stat_overdue_short
                    value: invoicesPage.overdueText
                    tone: AppTheme.current.overdue
                }
            }

            // Controls.
            Flow {
                width: pageColumn.width
                spacing: 10

                TextField {
                    id: searchWide

                    objectName: "invoiceSearch"
                    width: root.narrow ? pageColumn.width : (root.width >= DesignRules.roomyFieldFrom ? 390 : 270)
                    implicitHeight: 44
                    placeholderText: root.narrow ? InvoiceTexts.t.search_hint_short : InvoiceTexts.t.search_hint
                    selectByMouse: true
                    color: AppTheme.current.text
                    placeholderTextColor: AppTheme.current.mutedText
                    Accessible.role: Accessible.EditableText
                    Accessible.name: placeholderText
                    onTextEdited: invoicesPage.searchText = text
                    background: Rectangle {
                        radius: 8
                        color: AppTheme.current.inputFill
                        border.color: searchWide.activeFocus ? AppTheme.current.primary : AppTheme.current.outline
                    }
                }
                MobileFilters {
                    visible: invoicesPage.view === 0
                    width: root.narrow ? pageColumn.width : 360
                    options: [{ value: "all", label: InvoiceTexts.t.method_all }, { value: "cash", label: InvoiceTexts.t.method_cash }, { value: "credit", label: InvoiceTexts.t.method_credit }, { value: "installments", label: InvoiceTexts.t.method_installments }]
                    selected: invoicesPage.methodFilter
                    trailing: root.narrow ? calendarButton : null
                    onOptionChosen: value => invoicesPage.methodFilter = value
                }
                FormComboBox {
                    id: monthBox

                    objectName: "monthFilter"
                    visible: !root.narrow
                    width: 170
                    implicitHeight: 44
                    model: invoicesPage.monthChoices
                    currentIndex: invoicesPage.monthIndex
                    Accessible.role: Accessible.ComboBox
                    Accessible.name: InvoiceTexts.t.choose_month
                    onActivated: index => invoicesPage.chooseMonth(index)
                }
                // Narrow windows: the month filter as a line; the calendar button beside the method filter chooses it.
                Label {
                    objectName: "monthFilterLine"
                    visible: root.narrow
                    width: pageColumn.width - (statusButton.visible ? statusButton.width + 10 : 0)
                    height: statusButton.height
                    verticalAlignment: Text.AlignVCenter
                    horizontalAlignment: Text.AlignLeft
                    text: invoicesPage.monthChoices[invoicesPage.monthIndex] ?? ""
                    color: AppTheme.current.text
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                }
                // Wide windows: the menu button with its caption; narrow ones: the icon beside the month line.
                DesignAction {
                    id: statusAction

                    objectName: "statusFilter"
                    visible: invoicesPage.view === 0 && !root.narrow
                    implicitHeight: 44
                    label: InvoiceTexts.t.filter
                    iconName: "filter_list"
                    ToolTip.text: InvoiceTexts.t.filter_status
                    ToolTip.visible: hovered || visualFocus
                    ToolTip.delay: 500
                    onClicked: statusMenu.popup(statusAction, 0, statusAction.height)
                }
                DesignIconButton {
                    id: statusButton

                    objectName: "statusFilterNarrow"
                    visible: invoicesPage.view === 0 && root.narrow
                    iconName: "filter_list"
                    toolTipText: InvoiceTexts.t.invoice_status
                    onClicked: statusMenu.popup(statusButton, 0, statusButton.height)
                }
            }

            // Wide list.
            DesignPanel {
                visible: !root.narrow
                width: pageColumn.width

                DesignTable {
                    objectName: "invoicesTable"
                    visible: invoicesPage.view === 0 && invoicesPage.pageRows.length > 0
                    width: parent.width
                    minimumWidth: 1100
                    rowHeight: 64
                    columnWeights: [1, 1.6, 1.1, 1.1, 1.2, 1.1, 1, 0.8]
                    stacked: false
                    columns: [InvoiceTexts.t.col_invoice, InvoiceTexts.t.col_customer, InvoiceTexts.t.col_date, InvoiceTexts.t.col_method, InvoiceTexts.t.col_total, InvoiceTexts.t.col_upfront, InvoiceTexts.t.col_status, InvoiceTexts.t.col_actions]
                    rows: invoicesPage.pageTableRows
                    cell: invoiceCell
                }
                DesignTable {
                    objectName: "scheduleTable"
                    visible: invoicesPage.view === 1 && invoicesPage.dueRows.length > 0
                    width: parent.width
                    minimumWidth: 850
                    rowHeight: 54
                    stacked: false
                    columns: [InvoiceTexts.t.col_customer, InvoiceTexts.t.col_invoice, InvoiceTexts.t.col_installment, InvoiceTexts.t.col_due_date, InvoiceTexts.t.col_amount, InvoiceTexts.t.col_remaining, InvoiceTexts.t.col_status]
                    rows: invoicesPage.dueTableRows
                    cell: dueCell
                }
                Label {
                    objectName: "noMatches"
                    visible: (invoicesPage.view === 0 ? invoicesPage.pageRows.length : invoicesPage.dueRows.length) === 0
                    width: parent.width
                    topPadding: 24
                    bottomPadding: 24
                    horizontalAlignment: Text.AlignHCenter
                    text: InvoiceTexts.t.no_matches
                    color: AppTheme.current.mutedText
                }
            }
            RowLayout {
                visible: !root.narrow && invoicesPage.view === 0
                width: pageColumn.width

                Label {
                    objectName: "pageText"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: invoicesPage.pageText
                    color: AppTheme.current.mutedText
                }
                DesignIconButton {
                    objectName: "previousPage"
                    iconName: "chevron_right"
                    mirrorInRtl: true
                    toolTipText: InvoiceTexts.t.previous_page
                    enabled: invoicesPage.hasPreviousPage
                    onClicked: invoicesPage.previousPage()
                }
                Repeater {
                    model: invoicesPage.pageButtons

                    // qmllint disable unqualified
                    DesignTextButton {
                        required property int modelData

                        label: String(modelData + 1)
                        onClicked: invoicesPage.page = modelData
                    }
                    // qmllint enable unqualified
                }
                DesignIconButton {
                    objectName: "nextPage"
                    iconName: "chevron_left"
                    mirrorInRtl: true
                    toolTipText: InvoiceTexts.t.next_page
                    enabled: invoicesPage.hasNextPage
                    onClicked: invoicesPage.nextPage()
                }
            }
            Label {
                visible: !root.narrow && invoicesPage.view === 1
                width: pageColumn.width
                horizontalAlignment: Text.AlignLeft
                text: InvoiceTexts.t.schedule_note
                color: AppTheme.current.mutedText
                font.pixelSize: 12
                wrapMode: Text.Wrap
            }

            // Narrow list.
            Column {
                visible: root.narrow
                width: pageColumn.width
                spacing: 7

                Repeater {
                    model: invoicesPage.view === 0 ? invoicesPage.narrowRows : []

                    // qmllint disable unqualified
                    MobileRecordCard {
                        required property var modelData

                        width: pageColumn.width
                        text: modelData.customerName + " " + modelData.number
                        onClicked: Navigator.push("/invoices/detail", { invoice_id: modelData.id })

                        RowLayout {
                            width: parent.width
                            Label {
                                Layout.fillWidth: true
                                horizontalAlignment: Text.AlignLeft
                                text: modelData.customerName
                                color: AppTheme.current.text
                                font.weight: Font.Bold
                                elide: Text.ElideRight
                            }
                            Label {
                                text: modelData.number
                                color: AppTheme.current.primaryText
                                font.weight: Font.Bold
                            }
                            InvoiceMenu {
                                invoiceId: modelData.id
                                posted: modelData.posted
                                page: invoicesPage
                                narrow: true
                            }
                        }
                        Flow {
                            width: parent.width
                            spacing: 8
                            Label {
                                text: modelData.date
                                color: AppTheme.current.mutedText
                                font.pixelSize: 12
                            }
                            DesignPill {
                                label: modelData.methodLabel
                                tone: tones.of(modelData.methodTone)
                            }
                            DesignPill {
                                visible: !modelData.posted
                                label: modelData.statusLabel
                            }
                            Label {
                                visible: modelData.installmentDetail !== ""
                                text: modelData.installmentDetail
                                color: AppTheme.current.mutedText
                                font.pixelSize: 12
                            }
                        }
                        Label {
                            text: modelData.total
                            color: AppTheme.current.strongValue
                            font.pixelSize: 16
                            font.weight: Font.Bold
                        }
                    }
                    // qmllint enable unqualified
                }
                Repeater {
                    model: invoicesPage.view === 1 ? invoicesPage.narrowDueRows : []

                    // qmllint disable unqualified
                    MobileRecordCard {
                        required property var modelData

                        width: pageColumn.width
                        text: modelData.customerName + " " + modelData.cardLine
                        onClicked: Navigator.openCustomer(modelData.customerId)

                        RowLayout {
                            width: parent.width
                            spacing: 10
                            AppIcon {
                                name: "calendar_month"
                                color: modelData.overdue ? AppTheme.current.overdue : AppTheme.current.settled
                            }
                            Column {
                                Layout.fillWidth: true
                                Label {
                                    width: parent.width
                                    horizontalAlignment: Text.AlignLeft
                                    text: modelData.customerName
                                    color: AppTheme.current.text
                                    font.weight: Font.Bold
                                    elide: Text.ElideRight
                                }
                                Label {
                                    width: parent.width
                                    horizontalAlignment: Text.AlignLeft
                                    text: modelData.cardLine
                                    color: AppTheme.current.mutedText
                                    font.pixelSize: 12
                                }
                            }
                            Column {
                                Label {
                                    text: modelData.remaining
                                    color: AppTheme.current.text
                                    font.weight: Font.Bold
                                }
                                Label {
                                    text: modelData.stateLabel
                                    color: modelData.overdue ? AppTheme.current.overdue : AppTheme.current.settled
                                    font.pixelSize: 12
                                }
                            }
                        }
                    }
                    // qmllint enable unqualified
                }
                Label {
                    visible: (invoicesPage.view === 0 ? invoicesPage.narrowRows.length : invoicesPage.narrowDueRows.length) === 0
                    width: pageColumn.width
                    topPadding: 24
                    horizontalAlignment: Text.AlignHCenter
                    text: InvoiceTexts.t.no_matches
                    color: AppTheme.current.mutedText
                }
                MobileLoadMore {
                    objectName: "invoicesLoadMore"
                    width: pageColumn.width
                    shown: invoicesPage.narrowShown
                    total: invoicesPage.narrowMatching
                    noun: invoicesPage.narrowNoun
                    canLoadMore: invoicesPage.narrowShown < invoicesPage.narrowMatching
                    onLoadMore: invoicesPage.loadMore()
                }
            }
        }
    }

    // qmllint disable unqualified
    Component {
        id: invoiceCell

        Item {
            id: invoiceSlot

            property var value
            property int row
            property int column
            property bool stacked

            Label {
                visible: invoiceSlot.column === 0
                anchors.verticalCenter: parent.verticalCenter
                anchors.left: parent.left
                anchors.leftMargin: 12
                text: invoiceSlot.value ? invoiceSlot.value.number : ""
                color: AppTheme.current.primaryText
                font.weight: Font.Bold
            }
            CustomerLink {
                visible: invoiceSlot.column === 1
                anchors.verticalCenter: parent.verticalCenter
                anchors.left: parent.left
                anchors.leftMargin: 4
                width: Math.min(implicitWidth, parent.width - 8)
                name: invoiceSlot.value ? invoiceSlot.value.customerName : ""
                customerId: invoiceSlot.value ? invoiceSlot.value.customerId : ""
                openable: invoiceSlot.value ? invoiceSlot.value.canOpenCustomer : false
            }
            Label {
                visible: invoiceSlot.column === 2
                anchors.verticalCenter: parent.verticalCenter
                anchors.left: parent.left
                anchors.leftMargin: 12
                text: invoiceSlot.value ? invoiceSlot.value.date : ""
                color: AppTheme.current.text
            }
            Column {
                visible: invoiceSlot.column === 3
                anchors.verticalCenter: parent.verticalCenter
                anchors.left: parent.left
                anchors.leftMargin: 12
                spacing: 2
                DesignPill {
                    label: invoiceSlot.value ? invoiceSlot.value.methodLabel : ""
                    tone: tones.of(invoiceSlot.value ? invoiceSlot.value.methodTone : "")
                }
                Label {
                    visible: text !== ""
                    text: invoiceSlot.value ? invoiceSlot.value.monthsText : ""
                    color: AppTheme.current.mutedText
                    font.pixelSize: 11
                }
            }
            Label {
                visible: invoiceSlot.column === 4 || invoiceSlot.column === 5
                anchors.verticalCenter: parent.verticalCenter
                anchors.left: parent.left
                anchors.leftMargin: 12
                text: invoiceSlot.value ? (invoiceSlot.column === 4 ? invoiceSlot.value.total : invoiceSlot.value.upfront) : ""
                color: AppTheme.current.text
                font.weight: invoiceSlot.column === 4 ? Font.Bold : Font.Normal
            }
            DesignPill {
                visible: invoiceSlot.column === 6
                anchors.verticalCenter: parent.verticalCenter
                anchors.left: parent.left
                anchors.leftMargin: 12
                label: invoiceSlot.value ? invoiceSlot.value.statusLabel : ""
                tone: tones.of(invoiceSlot.value ? invoiceSlot.value.statusTone : "")
            }
            InvoiceMenu {
                visible: invoiceSlot.column === 7
                anchors.verticalCenter: parent.verticalCenter
                anchors.left: parent.left
                anchors.leftMargin: 4
                invoiceId: invoiceSlot.value ? invoiceSlot.value.id : ""
                posted: invoiceSlot.value ? invoiceSlot.value.posted === true : false
                page: invoicesPage
            }
        }
    }

    Component {
        id: dueCell

        Item {
            id: dueSlot

            property var value
            property int row
            property int column
            property bool stacked

            CustomerLink {
                visible: dueSlot.column === 0
                anchors.verticalCenter: parent.verticalCenter
                anchors.left: parent.left
                anchors.leftMargin: 4
                width: Math.min(implicitWidth, parent.width - 8)
                name: dueSlot.value ? dueSlot.value.customerName : ""
                customerId: dueSlot.value ? dueSlot.value.customerId : ""
                openable: dueSlot.value ? dueSlot.value.canOpenCustomer : false
            }
            Label {
                visible: dueSlot.column !== 0 && dueSlot.column !== 6
                anchors.verticalCenter: parent.verticalCenter
                anchors.left: parent.left
                anchors.leftMargin: 12
                width: parent.width - 24
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                text: {
                    const v = dueSlot.value;
                    if (!v)
                        return "";
                    switch (dueSlot.column) {
                    case 1: return v.invoiceShort;
                    case 2: return String(v.number);
                    case 3: return v.dueDate;
                    case 4: return v.amount;
                    default: return v.remaining;
                    }
                }
                color: dueSlot.column === 1 ? AppTheme.current.primaryText : AppTheme.current.text
            }
            DesignPill {
                visible: dueSlot.column === 6
                anchors.verticalCenter: parent.verticalCenter
                anchors.left: parent.left
                anchors.leftMargin: 12
                label: dueSlot.value ? dueSlot.value.stateLabel : ""
                tone: dueSlot.value && dueSlot.value.overdue ? AppTheme.current.overdue : AppTheme.current.settled
            }
        }
    }
    // qmllint enable unqualified

    Menu {
        id: statusMenu

        objectName: "statusMenu"

        Repeater {
            model: [{ value: "all", label: InvoiceTexts.t.status_all }, { value: "posted", label: InvoiceTexts.t.status_posted }, { value: "draft", label: InvoiceTexts.t.status_draft }, { value: "voided", label: InvoiceTexts.t.status_voided }]

            // qmllint disable unqualified
            MenuItem {
                required property var modelData

                text: modelData.label
                checkable: true
                checked: invoicesPage.statusFilter === modelData.value
                onTriggered: invoicesPage.statusFilter = modelData.value
            }
            // qmllint enable unqualified
        }
    }

    // qmllint disable unqualified
    Component {
        id: calendarButton

        DesignIconButton {
            objectName: "chooseMonth"
            iconName: "calendar_month"
            toolTipText: InvoiceTexts.t.choose_month
            onClicked: monthSheet.open()
        }
    }
    // qmllint enable unqualified

    // The month chooser of narrow windows: "all months", then the months that have invoices.
    Drawer {
        id: monthSheet

        objectName: "monthSheet"
        edge: Qt.BottomEdge
        width: root.width
        height: Math.min(monthList.contentHeight + 32, root.height * 0.6)
        background: Rectangle {
            color: AppTheme.current.surface
            radius: 16
        }

        ListView {
            id: monthList

            anchors.fill: parent
            anchors.margins: 16
            clip: true
            model: invoicesPage.monthChoices

            // qmllint disable unqualified
            delegate: ItemDelegate {
                id: monthEntry

                required property string modelData
                required property int index

                objectName: "monthEntry"
                width: ListView.view.width
                text: modelData
                highlighted: index === invoicesPage.monthIndex
                Accessible.role: Accessible.Button
                Accessible.name: modelData
                onClicked: {
                    invoicesPage.chooseMonth(monthEntry.index);
                    monthSheet.close();
                }
            }
            // qmllint enable unqualified
        }
    }
}
