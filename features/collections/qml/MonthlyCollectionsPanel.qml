import QtQuick
import QtQuick.Controls
import Marqen.App

// Collections by month: for each of the last 12 months the installments that fell due beside what was collected,
// as paired bars (oldest month on the left in either reading direction) and as a table under them.
DesignPanel {
    id: root

    required property QtObject accountData

    objectName: "monthlyCollectionsPanel"
    title: CollectionTexts.t.monthly_title

    MonthlyCollectionsModel {
        id: monthly

        accountData: root.accountData
        arabic: LocaleService.isArabic
    }

    Column {
        width: parent.width
        spacing: 12
        bottomPadding: 12

        Row {
            spacing: 16

            Repeater {
                model: [{ label: CollectionTexts.t.legend_expected, tone: AppTheme.current.secondary },
                    { label: CollectionTexts.t.legend_collected, tone: AppTheme.current.primary }]

                delegate: Row {
                    id: legend

                    required property var modelData

                    spacing: 6

                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 12
                        height: 12
                        radius: 3
                        color: legend.modelData.tone
                    }
                    Label {
                        text: legend.modelData.label
                        color: AppTheme.current.mutedText
                        font.pixelSize: 12
                    }
                }
            }
        }

        Item {
            objectName: "monthlyChart"
            width: parent.width
            height: 180
            LayoutMirroring.enabled: false
            LayoutMirroring.childrenInherit: true

            Row {
                id: bars

                anchors.fill: parent
                spacing: 6

                // The delegates reach the chart by its id; Qt 6.4's qmllint cannot tell that they are bound to it.
                // qmllint disable unqualified
                Repeater {
                    model: monthly.rows

                    delegate: Item {
                        id: slot

                        required property var modelData

                        width: (bars.width - bars.spacing * Math.max(monthly.rows.length - 1, 0)) / Math.max(monthly.rows.length, 1)
                        height: bars.height
                        Accessible.role: Accessible.StaticText
                        Accessible.name: modelData.label + " " + modelData.expected + " " + modelData.collected

                        Label {
                            id: monthLabel

                            anchors.bottom: parent.bottom
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: slot.modelData.shortLabel
                            color: AppTheme.current.mutedText
                            font.pixelSize: 10
                        }
                        Row {
                            anchors.bottom: monthLabel.top
                            anchors.bottomMargin: 4
                            anchors.horizontalCenter: parent.horizontalCenter
                            spacing: 2

                            Rectangle {
                                anchors.bottom: parent.bottom
                                width: Math.max(3, Math.min(18, slot.width / 2 - 3))
                                height: 2 + 140 * slot.modelData.expectedHeight
                                radius: 3
                                color: AppTheme.current.secondary
                            }
                            Rectangle {
                                anchors.bottom: parent.bottom
                                width: Math.max(3, Math.min(18, slot.width / 2 - 3))
                                height: 2 + 140 * slot.modelData.collectedHeight
                                radius: 3
                                color: AppTheme.current.primary
                            }
                        }
                    }
                }
            }
        }

        DesignTable {
            objectName: "monthlyTable"
            width: parent.width
            minimumWidth: 520
            rowHeight: 40
            columns: [CollectionTexts.t.col_month, CollectionTexts.t.col_expected, CollectionTexts.t.col_collected,
                CollectionTexts.t.col_rate]
            rows: monthly.tableRows
        }
    }
}
