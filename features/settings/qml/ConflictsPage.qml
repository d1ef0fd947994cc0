import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Marqen.App

// The records the last sync stopped on: one card each with the fields that differ side by side, and the choices
// for one record or for all of them.
Item {
    id: root

    readonly property ConflictsSession session: conflictsSession
    readonly property var t: root.session.t
    readonly property int margin: DesignRules.pageMargin(Window.width)

    signal backRequested

    objectName: "conflictsPage"
    Keys.onEscapePressed: root.backRequested()

    ConflictsSession {
        id: conflictsSession
    }

    Flickable {
        anchors.fill: parent
        contentWidth: width
        contentHeight: page.implicitHeight + 2 * root.margin
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: page

            x: root.margin
            y: root.margin
            width: parent.width - 2 * root.margin
            spacing: 16

            RowLayout {
                Layout.fillWidth: true
                spacing: 8

                DesignIconButton {
                    objectName: "conflictsBack"
                    iconName: "arrow_back"
                    toolTipText: root.t.back
                    onClicked: root.backRequested()
                }
                DesignHeader {
                    Layout.fillWidth: true
                    title: root.t.conflicts_title
                    subtitle: root.t.conflicts_subtitle
                }
                SyncStatusBadge {}
            }

            Flow {
                Layout.fillWidth: true
                visible: root.session.cards.length > 0
                spacing: 12

                DesignAction {
                    objectName: "keepMineForAll"
                    label: root.t.keep_mine_all
                    enabled: !root.session.busy
                    onClicked: root.session.keepMineForAll()
                }
                DesignAction {
                    objectName: "takeCloudForAll"
                    label: root.t.take_cloud_all
                    primary: true
                    enabled: !root.session.busy
                    onClicked: root.session.takeCloudForAll()
                }
                BusyIndicator {
                    implicitWidth: 32
                    implicitHeight: 32
                    visible: root.session.busy
                    running: root.session.busy
                }
            }

            AppEmptyState {
                Layout.fillWidth: true
                visible: root.session.cards.length === 0
                message: root.t.no_conflicts_text
                buttonLabel: root.t.back
                onButtonClicked: root.backRequested()
            }

            Repeater {
                model: root.session.cards

                // qmllint disable unqualified
                delegate: DesignPanel {
                    id: card

                    required property var modelData

                    objectName: "conflictCard"
                    Layout.fillWidth: true
                    title: modelData.label

                    ColumnLayout {
                        width: parent.width
                        spacing: 10

                        GridLayout {
                            Layout.fillWidth: true
                            columns: 3
                            columnSpacing: 12
                            rowSpacing: 6

                            Item {
                                Layout.preferredWidth: 1
                            }
                            Label {
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                horizontalAlignment: Text.AlignLeft
                                text: root.t.this_device
                                color: AppTheme.current.secondary
                                font.pixelSize: 13
                                font.weight: Font.Bold
                            }
                            Label {
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                horizontalAlignment: Text.AlignLeft
                                text: root.t.cloud
                                color: AppTheme.current.secondary
                                font.pixelSize: 13
                                font.weight: Font.Bold
                            }
                            // Three cells a field: its name, this device's value, the cloud's.
                            Repeater {
                                model: card.modelData.fields.length * 3

                                delegate: Label {
                                    required property int index
                                    readonly property var field: card.modelData.fields[Math.floor(index / 3)]

                                    Layout.fillWidth: true
                                    Layout.preferredWidth: 1
                                    horizontalAlignment: Text.AlignLeft
                                    text: [field.name, field.mine, field.cloud][index % 3]
                                    color: AppTheme.current.text
                                    font.pixelSize: 14
                                    font.weight: index % 3 === 0 ? Font.DemiBold : Font.Normal
                                    wrapMode: Text.Wrap
                                }
                            }
                        }
                        Label {
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignLeft
                            visible: card.modelData.note !== ""
                            text: card.modelData.note
                            color: AppTheme.current.dueSoon
                            font.pixelSize: 13
                            wrapMode: Text.Wrap
                        }
                        Flow {
                            Layout.fillWidth: true
                            visible: !card.modelData.moneyRecord
                            spacing: 12

                            DesignAction {
                                objectName: "keepMine"
                                label: root.t.keep_mine
                                enabled: !root.session.busy && !card.modelData.cloudOnly
                                onClicked: root.session.keepMine(card.modelData.id)
                            }
                            DesignAction {
                                objectName: "takeCloud"
                                label: root.t.take_cloud
                                primary: true
                                enabled: !root.session.busy
                                onClicked: root.session.takeCloud(card.modelData.id)
                            }
                        }
                    }
                }
                // qmllint enable unqualified
            }
        }
    }
}
