import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Marqen.App

// Today's collections: every customer with something due today or overdue, largest overdue amount first (or by
// days late, or by name), with a payment and a reminder one tap away, and "تذكير الكل" walking the list.
Rectangle {
    id: root

    property string routeKey
    property string routeName
    property string recordId
    readonly property bool narrow: DesignRules.narrowWindow(width)
    readonly property TodayCollectionsModel collections: todayModel

    objectName: "todayCollectionsView"
    color: AppTheme.current.background

    TodayCollectionsModel {
        id: todayModel

        accountData: builder.session.data
        arabic: LocaleService.isArabic
    }

    ReminderDialog {
        id: reminderDialog
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        DesignSidebar {
            Layout.fillHeight: true
            visible: !root.narrow
            selectedTab: 0
            onTabSelected: tab => Navigator.replaceAll("/home", { tab: tab })
        }

        AccountDataBuilder {
            id: builder

            Layout.fillWidth: true
            Layout.fillHeight: true
            page: pageComponent
        }
    }

    // The inline components reach this page's ids; Qt 6.4's qmllint cannot tell that they are bound to it.
    // qmllint disable unqualified
    component RowActions: Row {
        id: actions

        required property int index
        required property string customerId

        spacing: 4

        DesignTextButton {
            objectName: "collectPayment_" + actions.index
            label: CollectionTexts.t.record_payment
            iconName: "payments"
            iconLeading: true
            onClicked: Navigator.customerAction("/payments/create", actions.customerId)
        }
        DesignTextButton {
            objectName: "collectRemind_" + actions.index
            label: CollectionTexts.t.remind
            iconName: "notifications"
            iconLeading: true
            onClicked: reminderDialog.openOne(todayModel.reminderAt(actions.index))
        }
    }

    Component {
        id: pageComponent

        Flickable {
            id: flick

            objectName: "todayCollectionsPage"
            contentHeight: pageColumn.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar {}

            Column {
                id: pageColumn

                x: root.narrow ? 16 : 32
                width: flick.width - 2 * x
                topPadding: root.narrow ? 12 : 20
                bottomPadding: 32
                spacing: 18

                RowLayout {
                    width: pageColumn.width

                    DesignTextButton {
                        objectName: "todayCollectionsBack"
                        label: CollectionTexts.t.today_back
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
                    title: CollectionTexts.t.today_title
                    subtitle: CollectionTexts.t.today_subtitle

                    DesignAction {
                        objectName: "remindAll"
                        label: CollectionTexts.t.remind_all
                        iconName: "notifications"
                        primary: true
                        enabled: todayModel.count > 0
                        onClicked: reminderDialog.openAll(todayModel)
                    }
                }

                DesignStats {
                    width: pageColumn.width

                    // On a phone the three cards share one row: short labels, no icons.
                    DesignStat {
                        label: root.narrow ? CollectionTexts.t.customers_count_short : CollectionTexts.t.customers_count
                        value: String(todayModel.count)
                        iconName: root.narrow ? "" : "group"
                        accent: AppTheme.current.info
                    }
                    DesignStat {
                        label: root.narrow ? CollectionTexts.t.col_due_now : CollectionTexts.t.total_due_now
                        value: todayModel.totalDueNow
                        iconName: root.narrow ? "" : "account_balance_wallet"
                        highlighted: true
                    }
                    DesignStat {
                        label: root.narrow ? CollectionTexts.t.col_overdue : CollectionTexts.t.total_overdue
                        value: todayModel.totalOverdue
                        iconName: root.narrow ? "" : "warning"
                        accent: AppTheme.current.overdue
                        highlighted: true
                    }
                }

                Flow {
                    width: pageColumn.width
                    spacing: 10

                    Label {
                        height: 36
                        verticalAlignment: Text.AlignVCenter
                        text: CollectionTexts.t.sort
                        color: AppTheme.current.mutedText
                        font.pixelSize: 14
                    }
                    SegmentedSelector {
                        objectName: "todaySort"
                        options: todayModel.sortOptions
                        current: todayModel.sort
                        onChosen: value => todayModel.sort = value
                    }
                    BusyIndicator {
                        width: 32
                        height: 32
                        visible: todayModel.busy
                        running: visible
                    }
                }

                DesignPanel {
                    width: pageColumn.width
                    visible: !root.narrow

                    Column {
                        width: parent.width

                        DesignTable {
                            objectName: "todayTable"
                            width: parent.width
                            minimumWidth: 900
                            rowHeight: 56
                            columns: [CollectionTexts.t.col_customer, CollectionTexts.t.col_due_now,
                                CollectionTexts.t.col_overdue, CollectionTexts.t.col_days_late,
                                CollectionTexts.t.col_last_payment, CollectionTexts.t.col_actions]
                            columnWeights: [2, 1.3, 1.3, 1.1, 1.1, 2.4]
                            rows: todayModel.table
                            cell: Component {
                                Item {
                                    id: cellRoot

                                    property var value
                                    property int row
                                    property int column
                                    property bool stacked

                                    implicitHeight: value && value.actions !== undefined ? 40 : accountCell.implicitHeight

                                    AccountCell {
                                        id: accountCell

                                        anchors.fill: parent
                                        visible: !(cellRoot.value && cellRoot.value.actions !== undefined)
                                        value: visible ? cellRoot.value : undefined
                                        row: cellRoot.row
                                        column: cellRoot.column
                                        stacked: cellRoot.stacked
                                    }
                                    Loader {
                                        anchors.verticalCenter: parent.verticalCenter
                                        active: cellRoot.value && cellRoot.value.actions !== undefined
                                        sourceComponent: RowActions {
                                            index: cellRoot.value && cellRoot.value.actions !== undefined ? cellRoot.value.actions : -1
                                            customerId: cellRoot.value && cellRoot.value.customerId ? cellRoot.value.customerId : ""
                                        }
                                    }
                                }
                            }
                        }
                    }
                }

                Repeater {
                    model: root.narrow ? todayModel.rows : []

                    delegate: MobileRecordCard {
                        id: card

                        required property var modelData
                        required property int index

                        width: pageColumn.width

                        RowLayout {
                            width: parent.width

                            Label {
                                Layout.fillWidth: true
                                text: card.modelData.name
                                color: AppTheme.current.text
                                font.pixelSize: 15
                                font.weight: Font.Bold
                                elide: Text.ElideRight
                                horizontalAlignment: Text.AlignLeft
                            }
                            DesignPill {
                                label: card.modelData.daysLate
                                tone: AppTheme.current[card.modelData.tone]
                            }
                        }
                        RowLayout {
                            width: parent.width

                            Label {
                                Layout.fillWidth: true
                                text: CollectionTexts.t.col_due_now + ": " + card.modelData.dueNow
                                color: AppTheme.current.text
                                font.pixelSize: 13
                                horizontalAlignment: Text.AlignLeft
                            }
                            Label {
                                text: CollectionTexts.t.col_overdue + ": " + card.modelData.overdue
                                color: card.modelData.overdueValue > 0 ? AppTheme.current.overdue : AppTheme.current.mutedText
                                font.pixelSize: 13
                            }
                        }
                        Label {
                            width: parent.width
                            text: CollectionTexts.t.col_last_payment + ": " + card.modelData.lastPayment
                            color: AppTheme.current.mutedText
                            font.pixelSize: 12
                            horizontalAlignment: Text.AlignLeft
                        }
                        RowActions {
                            index: card.index
                            customerId: card.modelData.customerId
                        }
                    }
                }

                Label {
                    objectName: "todayEmpty"
                    width: pageColumn.width
                    visible: todayModel.ready && todayModel.count === 0
                    padding: 24
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: CollectionTexts.t.today_empty
                    color: AppTheme.current.mutedText
                    font.pixelSize: 15
                }
            }
        }
    }
    // qmllint enable unqualified
}
