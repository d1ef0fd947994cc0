import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Marqen.App

// Asks before archiving a product or a category. Only "أرشفة" answers yes; "إلغاء", Escape or a tap outside
// answer no.
AppDialog {
    id: root

    required property var t
    property string question: ""

    signal confirmed

    function ask(text: string) {
        root.question = text;
        root.open();
    }

    objectName: "archiveConfirmDialog"
    title: root.t.confirm_title
    width: Math.min(440, (parent ? parent.width : 440) - 24)
    padding: 20
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    Label {
        objectName: "archiveQuestion"
        width: root.availableWidth
        horizontalAlignment: Text.AlignLeft
        text: root.question
        color: AppTheme.current.text
        font.pixelSize: 15
        wrapMode: Text.Wrap
    }

    footer: RowLayout {
        spacing: 12

        Item {
            Layout.fillWidth: true
        }
        DesignAction {
            objectName: "archiveCancel"
            Layout.bottomMargin: 16
            label: root.t.cancel
            onClicked: root.close()
        }
        DesignAction {
            objectName: "archiveConfirm"
            Layout.bottomMargin: 16
            Layout.rightMargin: 16
            Layout.leftMargin: 16
            label: root.t.archive
            primary: true
            onClicked: {
                root.close();
                root.confirmed();
            }
        }
    }
}
