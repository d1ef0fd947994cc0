import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Marqen.App

// A page whose screen is still to come: a way back, its title and the record it was opened for.
Rectangle {
    id: root

    property string routeKey
    property string routeName
    property string recordId

    objectName: "routePlaceholder"
    color: AppTheme.current.background

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: ShellRules.isNarrow(root.width) ? 16 : 32
        spacing: 16

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            DesignIconButton {
                objectName: "backButton"
                iconName: "arrow_back"
                toolTipText: FrameTexts.t.back
                // The arrow points to where the reading started.
                mirrorInRtl: true
                enabled: Navigator.depth > 1
                onClicked: Navigator.back()
            }
            Label {
                Layout.fillWidth: true
                text: FrameTexts.t[ShellRules.routeTitleKey(root.routeName)]
                font.pixelSize: ShellRules.isNarrow(root.width) ? 18 : 22
                font.weight: Font.Bold
                color: AppTheme.current.text
                elide: Text.ElideRight
            }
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
