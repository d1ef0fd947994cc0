import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Marqen.App

// The administrators' console is not built yet; an administrator lands here. The ledger is one step away, and
// opened from the settings there is a way back.
Rectangle {
    id: root

    property string routeKey

    objectName: "adminPlaceholder"
    color: AppTheme.current.background

    DesignIconButton {
        objectName: "adminBack"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: ShellRules.isNarrow(root.width) ? 16 : 32
        visible: Navigator.depth > 1
        iconName: "arrow_back"
        toolTipText: FrameTexts.t.back
        // The arrow points to where the reading started.
        mirrorInRtl: true
        onClicked: Navigator.back()
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(480, root.width - 32)
        spacing: 12

        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: FrameTexts.t.admin_title
            font.pixelSize: 22
            font.weight: Font.Bold
            color: AppTheme.current.text
            Accessible.role: Accessible.Heading
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: FrameTexts.t.admin_text
            font.pixelSize: 14
            color: AppTheme.current.mutedText
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 12

            DesignAction {
                objectName: "adminOpenLedger"
                label: FrameTexts.t.tab_home
                iconName: "home"
                primary: true
                onClicked: Navigator.replaceAll("/home")
            }
            DesignAction {
                label: FrameTexts.t.sign_out
                iconName: "logout"
                onClicked: CloseWarning.requestSignOut()
            }
        }
    }
}
