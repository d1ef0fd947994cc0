import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Marqen.App

// One customer's account statement for a chosen period, live on the ledger; printed or exported as a PDF.
Rectangle {
    id: root

    property string routeKey
    property string routeName
    property string recordId
    readonly property bool narrow: DesignRules.narrowWindow(width)
    readonly property StatementModel statement: statementModel

    objectName: "customerStatementView"
    color: AppTheme.current.background

    StatementModel {
        id: statementModel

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
            page: !statementModel.found ? notFound
                  : statementModel.ledgerState === "ready" ? pageComponent
                  : statementModel.ledgerState === "failed" ? loadFailed : loadingLedger
        }
    }

    // The inline components reach this page's ids; Qt 6.4's qmllint cannot tell that they are bound to it.
    // qmllint disable unqualified
    component CenteredText: Item {
        property alias text: centred.text
        property alias textColor: centred.color

        Label {
            id: centred

            anchors.centerIn: parent
            width: Math.min(parent.width - 32, 420)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            color: AppTheme.current.mutedText
            font.pixelSize: 16
        }
    }

    Component {
        id: notFound

        CenteredText {
            objectName: "statementNotFound"
            text: statementModel.t.not_found
        }
    }

    Component {
        id: loadFailed

        CenteredText {
            objectName: "statementLoadFailed"
            text: statementModel.t.load_failed
            textColor: AppTheme.current.error
        }
    }

    Component {
        id: loadingLedger

        Item {
            BusyIndicator {
                objectName: "statementProgress"
                anchors.centerIn: parent
                running: true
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

                x: root.narrow ? 16 : 32
                width: flick.width - 2 * x
                topPadding: root.narrow ? 12 : 20
                bottomPadding: 32
                spacing: 18

                RowLayout {
                    width: pageColumn.width

                    DesignTextButton {
                        objectName: "statementBack"
                        Layout.fillWidth: true
                        Layout.maximumWidth: implicitWidth
                        label: statementModel.backText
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
                    title: statementModel.t.title
                    subtitle: statementModel.subtitle

                    DesignAction {
                        objectName: "statementPrint"
                        visible: !statementModel.busy
                        label: statementModel.t.print
                        iconName: "print"
                        primary: true
                        onClicked: statementModel.print()
                    }
                    DesignAction {
                        objectName: "statementExport"
                        visible: !statementModel.busy
                        label: statementModel.t["export"]
                        iconName: "picture_as_pdf"
                        onClicked: statementModel.exportPdf()
                    }
                    BusyIndicator {
                        objectName: "statementBusy"
                        visible: statementModel.busy
                        running: visible
                        implicitWidth: 36
                        implicitHeight: 36
                    }
                }

                DesignPanel {
                    width: pageColumn.width

                    Flow {
                        objectName: "statementPeriod"
                        width: parent.width
                        spacing: 12

                        Label {
                            height: 48
                            verticalAlignment: Text.AlignVCenter
                            text: statementModel.t.period
                            color: AppTheme.current.text
                            font.pixelSize: 15
                            font.weight: Font.Bold
                        }
                        Row {
                            spacing: 8

                            Label {
                                width: 36
                                height: 48
                                verticalAlignment: Text.AlignVCenter
                                horizontalAlignment: Text.AlignLeft
                                text: statementModel.t.from
                                color: AppTheme.current.secondary
                                font.pixelSize: 14
                            }
                            DatePickerField {
                                objectName: "statementFrom"
                                width: root.narrow ? Math.min(240, pageColumn.width - 32 - 44) : 170
                                label: statementModel.t.from
                                minimumDate: "2000-01-01"
                                maximumDate: "2100-01-01"
                                value: statementModel.chosenStart
                                onPicked: value => statementModel.pickStart(value)
                            }
                        }
                        Row {
                            spacing: 8

                            Label {
                                width: 36
                                height: 48
                                verticalAlignment: Text.AlignVCenter
                                horizontalAlignment: Text.AlignLeft
                                text: statementModel.t.to
                                color: AppTheme.current.secondary
                                font.pixelSize: 14
                            }
                            DatePickerField {
                                objectName: "statementTo"
                                width: root.narrow ? Math.min(240, pageColumn.width - 32 - 44) : 170
                                label: statementModel.t.to
                                minimumDate: "2000-01-01"
                                maximumDate: "2100-01-01"
                                value: statementModel.chosenEnd
                                onPicked: value => statementModel.pickEnd(value)
                            }
                        }
                        DesignAction {
                            objectName: "statementThisMonth"
                            label: statementModel.t.this_month
                            iconName: "calendar_month"
                            onClicked: statementModel.thisMonth()
                        }
                        DesignAction {
                            objectName: "statementApply"
                            label: statementModel.t.show
                            primary: true
                            enabled: statementModel.canApply
                            opacity: enabled ? 1 : 0.45
                            onClicked: statementModel.apply()
                        }
                    }
                }

                DesignStats {
                    width: pageColumn.width

                    DesignStat {
                        objectName: "statementOpening"
                        label: statementModel.t.opening
                        value: statementModel.figures.opening
                        iconName: "schedule"
                    }
                    DesignStat {
                        objectName: "statementDebit"
                        label: statementModel.t.debit_total
                        value: statementModel.figures.debit
                        iconName: "receipt_long"
                        accent: AppTheme.current.secondary
                    }
                    DesignStat {
                        objectName: "statementCredit"
                        label: statementModel.t.credit_total
                        value: statementModel.figures.credit
                        iconName: "payments"
                    }
                    DesignStat {
                        objectName: "statementClosing"
                        label: statementModel.t.closing
                        value: statementModel.figures.closing
                        iconName: "account_balance_wallet"
                        highlighted: true
                    }
                }

                DesignPanel {
                    width: pageColumn.width
                    title: statementModel.t.movements
                    trailing: Component {
                        Label {
                            objectName: "statementCount"
                            text: statementModel.countText
                            color: AppTheme.current.mutedText
                            font.pixelSize: 13
                        }
                    }

                    Column {
                        width: parent.width
                        spacing: 0

                        DesignTable {
                            objectName: "statementTable"
                            width: parent.width
                            minimumWidth: 720
                            rowHeight: 58
                            columnWeights: [1.1, 1.4, 1.1, 1.1, 1.1, 1.4]
                            columns: [statementModel.t.col_date, statementModel.t.col_description,
                                statementModel.t.col_reference, statementModel.t.col_debit, statementModel.t.col_credit,
                                statementModel.t.col_balance]
                            rows: statementModel.table
                            cell: Component {
                                Item {
                                    property var value
                                    property int row
                                    property int column
                                    property bool stacked

                                    implicitHeight: cellColumn.implicitHeight

                                    Column {
                                        id: cellColumn

                                        anchors.verticalCenter: parent.verticalCenter
                                        width: parent.width
                                        spacing: 1

                                        Label {
                                            width: parent.width
                                            text: value ? value.text : ""
                                            color: !value ? AppTheme.current.text
                                                   : value.muted ? AppTheme.current.mutedText
                                                   : value.tone ? AppTheme.current[value.tone] : AppTheme.current.text
                                            font.pixelSize: stacked ? 12 : 14
                                            font.weight: value && value.bold ? Font.Bold : Font.Normal
                                            horizontalAlignment: Text.AlignLeft
                                            elide: Text.ElideRight
                                            maximumLineCount: stacked ? 3 : 1
                                            wrapMode: stacked ? Text.Wrap : Text.NoWrap
                                        }
                                        Label {
                                            width: parent.width
                                            visible: !!value && !!value.note
                                            text: visible ? value.note : ""
                                            color: AppTheme.current.primaryText
                                            font.pixelSize: 11
                                            horizontalAlignment: Text.AlignLeft
                                            elide: Text.ElideRight
                                        }
                                    }
                                }
                            }
                        }
                        Label {
                            objectName: "statementNoLines"
                            visible: statementModel.rows.length === 0
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.WordWrap
                            text: statementModel.t.no_lines
                            color: AppTheme.current.mutedText
                            font.pixelSize: 14
                            padding: 12
                        }
                    }
                }

                Label {
                    objectName: "statementNote"
                    width: pageColumn.width
                    text: statementModel.t.note
                    color: AppTheme.current.mutedText
                    font.pixelSize: 13
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignLeft
                }

                DesignPanel {
                    width: pageColumn.width
                    title: statementModel.t.outstanding

                    Label {
                        objectName: "statementOutstanding"
                        width: parent.width
                        text: statementModel.outstanding
                        color: AppTheme.current.primaryText
                        font.pixelSize: 28
                        font.weight: Font.Bold
                        horizontalAlignment: Text.AlignLeft
                    }
                }
            }
        }
    }
    // qmllint enable unqualified
}
