import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Marqen.App

// The top bar of the narrow shell: logo, product name, account menu and the dues button.
Rectangle {
    id: root

    objectName: "mobileBrandHeader"
    implicitHeight: 60
    color: AppTheme.current.surface

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 8

        Image {
            Layout.preferredWidth: 38
            Layout.preferredHeight: 38
            source: "qrc:/assets/images/logo.png"
            sourceSize.width: 76
            sourceSize.height: 76
            fillMode: Image.PreserveAspectFit
        }
        Label {
            text: FrameTexts.t.brand_name
            font.pixelSize: 18
            font.weight: Font.Bold
            color: AppTheme.current.text
        }
        Item {
            Layout.fillWidth: true
        }
        AccountMenu {}
        ToolButton {
            objectName: "duesButton"
            text: FrameTexts.t.dues
            display: AbstractButton.IconOnly
            icon.source: DesignRules.iconUrl("notifications")
            icon.color: AppTheme.current.text
            icon.width: 24
            icon.height: 24
            Accessible.name: text
            Accessible.role: Accessible.Button
            ToolTip.visible: hovered || visualFocus
            ToolTip.delay: 400
            ToolTip.text: text
            onClicked: Navigator.push("/invoices", {installments: true})
        }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: AppTheme.current.outline
    }
}
