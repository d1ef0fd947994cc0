import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Marqen.App

// Aging of overdue dues: each customer's overdue amounts in 1–30, 31–60, 61–90 and over 90 days late, with the
// totals per bucket; printed or shared as an A4 document.
Rectangle {
    id: root

    property string routeKey
    property string routeName
    property string recordId
    readonly property bool narrow: DesignRules.narrowWindow(width)
    readonly property AgingModel aging: agingModel

    objectName: "agingView"
    color: AppTheme.current.background

    AgingModel {
        id: agingModel

        accountData: builder.session.data
        arabic: LocaleService.isArabic
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        DesignSidebar {
            Layout.fillHeight: true
            visible: !root.narrow
            selectedTab: 2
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
                        objectName: "agingBack"
                        label: CollectionTexts.t.aging_back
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
                    title: CollectionTexts.t.aging_title
                    subtitle: CollectionTexts.t.aging_subtitle + " · " + agingModel.asOf

                    DesignAction {
                        objectName: "agingPrint"
                        label: CollectionTexts.t.print
                        iconName: "print"
                        enabled: agingModel.ready
                        onClicked: agingModel.printDocument()
                    }
                    DesignAction {
                        objectName: "agingExport"
                        label: CollectionTexts.t.export_pdf
                        iconName: "picture_as_pdf"
                        primary: true
                        enabled: agingModel.ready
                        onClicked: agingModel.shareDocument()
                    }
                }

                DesignStats {
                    width: pageColumn.width

                    DesignStat {
                        label: CollectionTexts.t.bucket_1
                        value: agingModel.totals.b1 || "—"
                        iconName: "schedule"
                        accent: AppTheme.current.dueSoon
                    }
                    DesignStat {
                        label: CollectionTexts.t.bucket_2
                        value: agingModel.totals.b2 || "—"
                        iconName: "schedule"
                        accent: AppTheme.current.dueSoon
                    }
                    DesignStat {
                        label: CollectionTexts.t.bucket_3
                        value: agingModel.totals.b3 || "—"
                        iconName: "warning"
                        accent: AppTheme.current.overdue
                    }
                    DesignStat {
                        label: CollectionTexts.t.bucket_4
                        value: agingModel.totals.b4 || "—"
                        iconName: "warning"
                        accent: AppTheme.current.overdue
                        highlighted: true
                    }
                }

                DesignPanel {
                    width: pageColumn.width

                    Column {
                        width: parent.width

                        DesignTable {
                            objectName: "agingTable"
                            width: parent.width
                            minimumWidth: 820
                            rowHeight: 48
                            columns: agingModel.columns
                            columnWeights: [2.2, 1.2, 1.2, 1.2, 1.3, 1.3]
                            rows: agingModel.table
                            cell: Component {
                                AccountCell {}
                            }
                        }
                        Label {
                            objectName: "agingEmpty"
                            visible: agingModel.ready && agingModel.rows.length === 0
                            width: parent.width
                            padding: 16
                            horizontalAlignment: Text.AlignHCenter
                            text: CollectionTexts.t.aging_empty
                            color: AppTheme.current.mutedText
                            font.pixelSize: 14
                        }
                        BusyIndicator {
                            anchors.horizontalCenter: parent.horizontalCenter
                            visible: !agingModel.ready
                            running: visible
                        }
                    }
                }
            }
        }
    }
    // qmllint enable unqualified
}
