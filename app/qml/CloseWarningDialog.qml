import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Marqen.App

// Says how many changes have not reached the cloud and offers to sync them before the window closes or the account
// signs out; the words and the choices come from CloseWarning.
AppDialog {
    id: root

    objectName: "closeWarning"
    title: CloseWarning.title
    width: Math.min(460, (parent ? parent.width : 460) - 24)
    padding: 20
    closePolicy: CloseWarning.busy ? Popup.NoAutoClose : Popup.CloseOnEscape
    // Closed by Escape or outside the model's answer: the owner did not choose to go on.
    onClosed: if (CloseWarning.shown) CloseWarning.cancel()

    Connections {
        target: CloseWarning

        function onChanged() {
            if (CloseWarning.shown && !root.visible)
                root.open();
            else if (!CloseWarning.shown && root.visible)
                root.close();
        }
    }

    ColumnLayout {
        width: root.availableWidth
        spacing: 12

        Label {
            objectName: "closeWarningText"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignLeft
            text: CloseWarning.text
            font.pixelSize: 15
            color: AppTheme.current.text
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Label {
            objectName: "closeWarningError"
            Layout.fillWidth: true
            visible: CloseWarning.errorText !== ""
            horizontalAlignment: Text.AlignLeft
            text: CloseWarning.errorText
            font.pixelSize: 14
            color: AppTheme.current.error
            wrapMode: Text.Wrap
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            visible: CloseWarning.busy
            running: CloseWarning.busy
            implicitWidth: 32
            implicitHeight: 32
        }
        DesignAction {
            objectName: "closeWarningSync"
            Layout.fillWidth: true
            visible: CloseWarning.syncLabel !== ""
            enabled: !CloseWarning.busy
            label: CloseWarning.syncLabel
            iconName: "sync"
            primary: true
            onClicked: CloseWarning.syncNow()
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            DesignAction {
                objectName: "closeWarningProceed"
                Layout.fillWidth: true
                enabled: !CloseWarning.busy
                label: CloseWarning.proceedLabel
                primary: CloseWarning.syncLabel === ""
                onClicked: CloseWarning.proceed()
            }
            DesignAction {
                objectName: "closeWarningCancel"
                Layout.fillWidth: true
                enabled: !CloseWarning.busy
                label: CloseWarning.cancelLabel
                onClicked: CloseWarning.cancel()
            }
        }
    }
}
