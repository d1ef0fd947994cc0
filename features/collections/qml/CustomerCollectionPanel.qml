import QtQuick
import QtQuick.Controls
import Marqen.App

// On the customer's page: how the customer has paid the last 12 months' installments, a reminder, and the
// reminders sent from this device.
DesignPanel {
    id: root

    required property QtObject accountData
    required property string customerId

    objectName: "customerCollectionPanel"
    title: CollectionTexts.t.on_time_title
    // The trailing component and the delegates reach this panel's ids; Qt 6.4's qmllint cannot tell that they are
    // bound to it.
    // qmllint disable unqualified
    trailing: Component {
        DesignTextButton {
            objectName: "customerRemind"
            label: CollectionTexts.t.remind
            iconName: "notifications"
            iconLeading: true
            enabled: collection.ready
            onClicked: reminderDialog.openOne(collection.reminder())
        }
    }

    CustomerCollectionModel {
        id: collection

        accountData: root.accountData
        customerId: root.customerId
        arabic: LocaleService.isArabic
    }

    ReminderDialog {
        id: reminderDialog

    }

    Column {
        width: parent.width
        spacing: 8

        Label {
            objectName: "onTimeText"
            width: parent.width
            text: collection.onTimeText
            color: AppTheme.current.text
            font.pixelSize: 14
            font.weight: Font.DemiBold
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignLeft
        }
        Label {
            objectName: "lateText"
            width: parent.width
            text: collection.lateText
            color: AppTheme.current.mutedText
            font.pixelSize: 13
            horizontalAlignment: Text.AlignLeft
        }
        Rectangle {
            width: parent.width
            height: 1
            color: AppTheme.current.outline
        }
        Label {
            width: parent.width
            text: CollectionTexts.t.reminders_log
            color: AppTheme.current.text
            font.pixelSize: 14
            font.weight: Font.Bold
            horizontalAlignment: Text.AlignLeft
        }
        Repeater {
            model: collection.reminderLog

            delegate: Label {
                required property var modelData

                width: root.width - 2 * root.padding
                text: modelData.line
                color: AppTheme.current.mutedText
                font.pixelSize: 12
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignLeft
            }
        }
        Label {
            objectName: "noReminders"
            visible: collection.reminderLog.length === 0
            width: parent.width
            text: CollectionTexts.t.no_reminders
            color: AppTheme.current.mutedText
            font.pixelSize: 12
            horizontalAlignment: Text.AlignLeft
        }
    }
}
