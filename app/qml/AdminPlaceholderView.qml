import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Marqen.App

// The administrators' console is not built yet; an administrator lands here.
Rectangle {
    id: root

    property string routeKey

    objectName: "adminPlaceholder"
    color: AppTheme.current.background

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
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: FrameTexts.t.admin_text
            font.pixelSize: 14
            color: AppTheme.current.mutedText
        }
        DesignAction {
            Layout.alignment: Qt.AlignHCenter
            label: FrameTexts.t.sign_out
            iconName: "logout"
            onClicked: CloseWarning.requestSignOut()
        }
    }
}
