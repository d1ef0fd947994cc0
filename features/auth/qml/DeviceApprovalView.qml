import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Marqen.App

// On a signed-in device: check a link code shown by another device and approve its sign-in.
Item {
    id: root

    readonly property DeviceApprovalController controller: session.controller

    signal closeRequested

    objectName: "deviceApprovalView"
    implicitHeight: panel.implicitHeight + 32

    DeviceApprovalSession {
        id: session
    }

    Connections {
        target: root.controller
        function onCloseRequested() {
            root.closeRequested();
        }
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
            spacing: 12

            Label {
                Layout.fillWidth: true
                text: FrameTexts.t.approval_title
                font.pixelSize: 20
                font.weight: Font.Bold
                color: AppTheme.current.text
            }
            Label {
                Layout.fillWidth: true
                text: FrameTexts.t.approval_warning
                font.pixelSize: 14
                color: AppTheme.current.mutedText
                wrapMode: Text.WordWrap
            }
            AuthTextField {
                objectName: "approvalInput"
                Layout.fillWidth: true
                enabled: !root.controller.busy
                label: FrameTexts.t.approval_input
                leftToRight: true
                text: root.controller.input
                onEdited: text => root.controller.input = text
                onAccepted: root.controller.startInspect()
            }
            DesignAction {
                objectName: "inspectButton"
                Layout.fillWidth: true
                enabled: !root.controller.busy
                label: FrameTexts.t.approval_inspect
                onClicked: root.controller.startInspect()
            }

            ColumnLayout {
                Layout.fillWidth: true
                visible: root.controller.hasInfo
                spacing: 8

                Label {
                    Layout.fillWidth: true
                    text: FrameTexts.t.approval_email + ": \u2066" + root.controller.requestEmail + "\u2069"
                    font.pixelSize: 14
                    color: AppTheme.current.text
                    elide: Text.ElideRight
                }
                Label {
                    objectName: "approvalCode"
                    Layout.alignment: Qt.AlignHCenter
                    text: root.controller.requestCode
                    font.pixelSize: 26
                    font.weight: Font.Bold
                    color: AppTheme.current.text
                }
                Label {
                    Layout.fillWidth: true
                    text: FrameTexts.t.approval_browser + ": " + root.controller.browser
                    font.pixelSize: 13
                    color: AppTheme.current.mutedText
                    wrapMode: Text.WordWrap
                }
                CheckBox {
                    objectName: "codesMatch"
                    Layout.fillWidth: true
                    enabled: !root.controller.busy
                    text: FrameTexts.t.approval_matches
                    checked: root.controller.confirmed
                    Accessible.name: text
                    onToggled: root.controller.confirmed = checked
                }
                DesignAction {
                    objectName: "approveButton"
                    Layout.fillWidth: true
                    primary: true
                    enabled: root.controller.canApprove
                    label: FrameTexts.t.approval_approve
                    onClicked: root.controller.startApprove()
                }
            }

            Label {
                Layout.fillWidth: true
                visible: text !== ""
                text: root.controller.errorText
                color: AppTheme.current.error
                font.pixelSize: 14
                wrapMode: Text.WordWrap
            }
            BusyIndicator {
                Layout.alignment: Qt.AlignHCenter
                running: root.controller.busy
                visible: running
            }
            DesignTextButton {
                objectName: "approvalSignInPhone"
                Layout.alignment: Qt.AlignHCenter
                label: FrameTexts.t.approval_sign_in_phone
                // The sign-in screen opens on top of the page, so the dialog around this view goes first.
                onClicked: {
                    root.closeRequested();
                    Navigator.push("/auth/login");
                }
            }
        }
    }

    Component.onCompleted: root.controller.open()
}
