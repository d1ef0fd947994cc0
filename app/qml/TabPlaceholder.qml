import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Marqen.App

// A tab whose screen is still to come: its title, the sync badge and a short note.
Item {
    id: root

    required property int tab
    property bool offersDeviceApproval: false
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

        DesignAction {
            objectName: "openDeviceApproval"
            visible: root.offersDeviceApproval
            label: FrameTexts.t.approval_title
            iconName: "qr_code_2"
            onClicked: approvalDialog.open()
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

    AppDialog {
        id: approvalDialog
        objectName: "deviceApprovalDialog"
        width: Math.min(520, root.width - 24)
        height: Math.min(640, root.height - 24)
        padding: 0
        onAboutToShow: approval.active = true
        onClosed: approval.active = false

        Loader {
            id: approval
            anchors.fill: parent
            active: false
            // The inline component reaches the dialog by its id; Qt 6.4's qmllint cannot tell that it is bound to it.
            // qmllint disable unqualified
            sourceComponent: DeviceApprovalView {
                onCloseRequested: approvalDialog.close()
            }
            // qmllint enable unqualified
        }
    }
}
