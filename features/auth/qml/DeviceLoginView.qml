import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Marqen.App

// The device-link code screen: a QR code and a verification code that a signed-in phone approves.
Item {
    id: root

    // Opened over the sign-in screen: its e-mail button only closes the dialog.
    property bool asDialog: false
    readonly property DeviceLoginController controller: session.controller

    signal closeRequested

    objectName: "deviceLoginView"
    implicitHeight: panel.implicitHeight + 32

    DeviceLoginSession {
        id: session
    }

    Flickable {
        anchors.fill: parent
        contentHeight: panel.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: panel
            width: Math.min(480, root.width - 32)
            x: (root.width - width) / 2
            y: 16
            spacing: 14

            Label {
                Layout.fillWidth: true
                text: FrameTexts.t.device_login_title
                font.pixelSize: 20
                font.weight: Font.Bold
                color: AppTheme.current.text
                wrapMode: Text.WordWrap
            }
            Label {
                Layout.fillWidth: true
                text: FrameTexts.t.device_login_help
                font.pixelSize: 14
                color: AppTheme.current.mutedText
                wrapMode: Text.WordWrap
            }

            BusyIndicator {
                Layout.alignment: Qt.AlignHCenter
                running: root.controller.creating
                visible: running
            }

            ColumnLayout {
                Layout.fillWidth: true
                visible: root.controller.hasRequest
                spacing: 10

                Rectangle {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: 232
                    Layout.preferredHeight: 232
                    radius: 10
                    // A QR code reads only dark on light, in either theme.
                    color: "white"
                    border.color: AppTheme.current.outline

                    Image {
                        objectName: "qrImage"
                        anchors.fill: parent
                        anchors.margins: 16
                        source: root.controller.qrDataUrl
                        smooth: false
                        fillMode: Image.PreserveAspectFit
                        Accessible.role: Accessible.Graphic
                        Accessible.name: FrameTexts.t.qr_description
                    }
                }
                Label {
                    objectName: "verificationCode"
                    Layout.alignment: Qt.AlignHCenter
                    text: FrameTexts.t.verification_code + "\u2066" + root.controller.code + "\u2069"
                    font.pixelSize: 24
                    font.weight: Font.Bold
                    color: AppTheme.current.text
                }
                Label {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: FrameTexts.t.approve_only_same
                    font.pixelSize: 13
                    color: AppTheme.current.mutedText
                    wrapMode: Text.WordWrap
                }
                DesignTextButton {
                    objectName: "copyLinkCode"
                    Layout.alignment: Qt.AlignHCenter
                    label: FrameTexts.t.copy_link_code
                    iconName: "content_copy"
                    onClicked: root.controller.copyManualCode()
                }
            }

            Label {
                objectName: "deviceLoginError"
                Layout.fillWidth: true
                visible: text !== ""
                text: root.controller.errorText
                color: AppTheme.current.error
                font.pixelSize: 14
                wrapMode: Text.WordWrap
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 12

                DesignAction {
                    objectName: "newCodeButton"
                    Layout.fillWidth: true
                    primary: true
                    enabled: !root.controller.creating
                    label: FrameTexts.t.new_code
                    onClicked: root.controller.startCreate()
                }
                DesignAction {
                    objectName: "withEmailButton"
                    Layout.fillWidth: true
                    label: FrameTexts.t.with_email
                    onClicked: {
                        if (root.asDialog)
                            root.closeRequested();
                        else
                            Navigator.replaceAll("/auth/login");
                    }
                }
            }
        }
    }

    Component.onCompleted: root.controller.startCreate()
}
