import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Marqen.App

// One reminder, or every customer of today's list one after the other ("تذكير الكل"): the text as it will be sent,
// and the three ways to send it. The words saying why WhatsApp cannot be opened replace its button's reason.
AppDialog {
    id: root

    // Walking today's list: the model that composes each reminder, and how many there are.
    property TodayCollectionsModel source: null
    property int total: 0
    property int position: 0
    property var reminder: ({})

    function openOne(value: var) {
        root.source = null;
        root.total = 1;
        root.position = 0;
        root.reminder = value;
        root.open();
    }

    function openAll(model: TodayCollectionsModel) {
        root.source = model;
        root.total = model.count;
        root.position = 0;
        root.reminder = model.reminderAt(0);
        if (root.total > 0)
            root.open();
    }

    function next() {
        if (root.position + 1 >= root.total) {
            NoticeService.showInfo(CollectionTexts.t.reminders_done);
            root.close();
            return;
        }
        root.position += 1;
        root.reminder = root.source ? root.source.reminderAt(root.position) : ({});
    }

    objectName: "reminderDialog"
    title: root.total > 1 ? CollectionTexts.t.reminder_all_title : CollectionTexts.t.reminder_title
    width: Math.min(520, (parent ? parent.width : 520) - 32)
    padding: 20

    contentItem: ColumnLayout {
        spacing: 12

        RowLayout {
            Layout.fillWidth: true

            Label {
                objectName: "reminderCustomer"
                Layout.fillWidth: true
                text: root.reminder.customerName !== undefined ? root.reminder.customerName : ""
                color: AppTheme.current.text
                font.pixelSize: 16
                font.weight: Font.Bold
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
            }
            Label {
                visible: root.total > 1
                text: CollectionTexts.t.reminder_progress.arg(root.position + 1).arg(root.total)
                color: AppTheme.current.mutedText
                font.pixelSize: 13
            }
        }
        Label {
            objectName: "reminderNumber"
            Layout.fillWidth: true
            visible: root.reminder.canWhatsApp === true
            text: CollectionTexts.t.whatsapp_to.arg("\u2066+" + (root.reminder.number || "") + "\u2069")
            color: AppTheme.current.mutedText
            font.pixelSize: 13
            horizontalAlignment: Text.AlignLeft
        }
        Label {
            objectName: "reminderProblem"
            Layout.fillWidth: true
            visible: root.reminder.canWhatsApp === false
            text: root.reminder.problem || ""
            color: AppTheme.current.overdue
            font.pixelSize: 13
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignLeft
        }
        ScrollView {
            Layout.fillWidth: true
            Layout.preferredHeight: 150

            TextArea {
                objectName: "reminderText"
                readOnly: true
                wrapMode: TextEdit.Wrap
                text: root.reminder.text || ""
                font.pixelSize: 14
                color: AppTheme.current.text
                horizontalAlignment: Text.AlignLeft
                Accessible.name: CollectionTexts.t.reminder_title
            }
        }
        Flow {
            Layout.fillWidth: true
            spacing: 8

            DesignAction {
                objectName: "reminderWhatsApp"
                label: CollectionTexts.t.send_whatsapp
                iconName: "call"
                primary: true
                enabled: root.reminder.canWhatsApp === true
                onClicked: Reminders.openWhatsApp(root.reminder)
            }
            DesignAction {
                objectName: "reminderCopy"
                label: CollectionTexts.t.copy_text
                iconName: "content_copy"
                onClicked: Reminders.copyText(root.reminder)
            }
            DesignAction {
                objectName: "reminderShare"
                label: CollectionTexts.t.share_text
                iconName: "share"
                onClicked: Reminders.shareText(root.reminder)
            }
        }
        RowLayout {
            Layout.fillWidth: true

            Item {
                Layout.fillWidth: true
            }
            DesignTextButton {
                objectName: "reminderNext"
                visible: root.total > 1
                label: root.position + 1 < root.total ? CollectionTexts.t.next_customer : CollectionTexts.t.close
                iconName: "chevron_right"
                mirrorIconInRtl: true
                onClicked: root.next()
            }
            DesignTextButton {
                objectName: "reminderClose"
                label: CollectionTexts.t.close
                onClicked: root.close()
            }
        }
    }
}
