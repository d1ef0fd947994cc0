import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Marqen.App

// A tab whose screen is still to come: its title, the sync badge and a short note.
Item {
    id: root

    required property int tab
    readonly property bool narrow: ShellRules.isNarrow(width)

    objectName: "tabPlaceholder" + tab

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: root.narrow ? 16 : 32
        spacing: 16

        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            Label {
                objectName: "tabTitle"
                Layout.fillWidth: true
                text: FrameTexts.t[ShellRules.tabTitleKey(root.tab)]
                font.pixelSize: root.narrow ? 18 : 22
                font.weight: Font.Bold
                color: AppTheme.current.text
                elide: Text.ElideRight
            }
            SyncStatusBadge {}
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            radius: 10
            color: AppTheme.current.surface
            border.color: AppTheme.current.outline

            Label {
                anchors.centerIn: parent
                width: parent.width - 32
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: FrameTexts.t.coming_soon
                font.pixelSize: 14
                color: AppTheme.current.mutedText
            }
        }
    }
}
