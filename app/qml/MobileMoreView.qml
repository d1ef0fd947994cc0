import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Marqen.App

// The "More" page: the account, the business sections as tiles, help, about, and signing out.
ScrollView {
    id: root

    required property HomeShellController shell
    readonly property real tileWidth: ShellRules.moreTileWidth(content.width)

    objectName: "mobileMoreView"
    contentWidth: availableWidth
    clip: true

    ColumnLayout {
        id: content
        width: root.availableWidth - 32
        x: 16
        spacing: 16

        Item {
            Layout.preferredHeight: 4
        }

        Label {
            text: FrameTexts.t.tab_more
            font.pixelSize: 22
            font.weight: Font.Bold
            color: AppTheme.current.text
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 76
            radius: 10
            color: AppTheme.current.surface
            border.color: AppTheme.current.outline

            RowLayout {
                anchors.fill: parent
                anchors.margins: 14
                spacing: 12

                Rectangle {
                    Layout.preferredWidth: 44
                    Layout.preferredHeight: 44
                    radius: 10
                    color: Qt.alpha(AppTheme.current.primary, 0.12)

                    AppIcon {
                        anchors.centerIn: parent
                        name: "storefront"
                        size: 24
                        color: AppTheme.current.primary
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0

                    Label {
                        Layout.fillWidth: true
                        text: SessionSummary.title
                        font.pixelSize: 16
                        font.weight: Font.Bold
                        color: AppTheme.current.text
                        elide: Text.ElideRight
                    }
                    Label {
                        Layout.fillWidth: true
                        text: SessionSummary.cardEmail
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        color: AppTheme.current.mutedText
                        elide: Text.ElideRight
                    }
                }
            }
        }

        MoreSection {
            Layout.fillWidth: true
            title: FrameTexts.t.more_business
            tiles: ShellRules.businessTiles
            tileWidth: root.tileWidth
            onTileChosen: tile => root.choose(tile)
        }

        MoreSection {
            Layout.fillWidth: true
            title: FrameTexts.t.more_account_help
            tiles: ShellRules.accountTiles
            tileWidth: root.tileWidth
            onTileChosen: tile => root.choose(tile)
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: signOutRow.implicitHeight + 24
            radius: 10
            color: AppTheme.current.surface
            border.color: AppTheme.current.outline

            RowLayout {
                id: signOutRow
                anchors.fill: parent
                anchors.margins: 12
                spacing: 12

                ItemDelegate {
                    id: signOut
                    objectName: "moreSignOut"
                    text: FrameTexts.t.sign_out
                    Accessible.name: text
                    Accessible.role: Accessible.Button
                    onClicked: CloseWarning.requestSignOut()

                    background: Rectangle {
                        radius: 8
                        color: signOut.hovered ? Qt.alpha(AppTheme.current.overdue, 0.08) : "transparent"
                        border.width: signOut.visualFocus ? 2 : 0
                        border.color: AppTheme.current.overdue
                    }
                    contentItem: Row {
                        spacing: 6

                        AppIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "logout"
                            color: AppTheme.current.overdue
                        }
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            text: signOut.text
                            font.pixelSize: 14
                            font.weight: Font.Bold
                            color: AppTheme.current.overdue
                        }
                    }
                }
                Label {
                    objectName: "lastBackupLine"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignRight
                    LayoutMirroring.enabled: false
                    text: SessionSummary.lastBackupText
                    font.pixelSize: 12
                    color: AppTheme.current.mutedText
                    wrapMode: Text.WordWrap
                }
            }
        }

        Item {
            Layout.preferredHeight: 8
        }
    }

    function choose(tile: var) {
        if (tile.action === ShellRules.Help)
            help.open();
        else if (tile.action === ShellRules.About)
            about.open();
        else
            root.shell.selectTab(tile.tab);
    }

    AppDialog {
        id: help
        objectName: "helpDialog"
        width: Math.min(420, root.width - 32)
        title: FrameTexts.t.help

        Label {
            width: help.availableWidth
            text: FrameTexts.t.help_text
            wrapMode: Text.WordWrap
            font.pixelSize: 14
            color: AppTheme.current.text
        }

        footer: Item {
            implicitHeight: 56

            DesignTextButton {
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                label: FrameTexts.t.ok
                onClicked: help.accept()
            }
        }
    }

    AppDialog {
        id: about
        objectName: "aboutDialog"
        width: Math.min(360, root.width - 32)
        title: FrameTexts.t.about

        footer: Item {
            implicitHeight: 56

            DesignTextButton {
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                label: FrameTexts.t.ok
                onClicked: about.accept()
            }
        }

        ColumnLayout {
            width: about.availableWidth
            spacing: 8

            Image {
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 44
                Layout.preferredHeight: 44
                source: "qrc:/assets/images/logo.png"
                sourceSize.width: 88
                sourceSize.height: 88
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: FrameTexts.t.app_title
                font.pixelSize: 18
                font.weight: Font.Bold
                color: AppTheme.current.text
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: FrameTexts.t.about_version + " " + Qt.application.version
                font.pixelSize: 14
                color: AppTheme.current.mutedText
            }
        }
    }
}
