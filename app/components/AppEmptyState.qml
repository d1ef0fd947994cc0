import QtQuick
import QtQuick.Controls
import Marqen.App

// What an empty list shows: a large icon, the message and one filled button.
Column {
    id: root

    required property string message
    required property string buttonLabel

    signal buttonClicked

    spacing: 16
    topPadding: 32
    bottomPadding: 32

    AppIcon {
        anchors.horizontalCenter: parent.horizontalCenter
        name: "payments"
        size: 72
        color: AppTheme.current.mutedText
    }
    Label {
        width: root.width
        text: root.message
        color: AppTheme.current.mutedText
        font.pixelSize: 16
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
    }
    DesignAction {
        anchors.horizontalCenter: parent.horizontalCenter
        label: root.buttonLabel
        iconName: "add"
        primary: true
        onClicked: root.buttonClicked()
    }
}
