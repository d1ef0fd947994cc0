import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Marqen.App

// In settings: the reminder's text in the interface's language, its named fields, and "restore default".
DesignPanel {
    id: root

    objectName: "reminderTemplatePanel"
    title: CollectionTexts.t.template_title

    Column {
        width: parent.width
        padding: 16
        topPadding: 0
        spacing: 10

        Label {
            width: parent.width - 32
            text: CollectionTexts.t.template_note
            color: AppTheme.current.mutedText
            font.pixelSize: 13
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignLeft
        }
        ScrollView {
            width: parent.width - 32
            height: 140

            TextArea {
                id: editor

                objectName: "reminderTemplateEditor"
                text: Reminders.templateText
                wrapMode: TextEdit.Wrap
                font.pixelSize: 14
                horizontalAlignment: Text.AlignLeft
                Accessible.name: CollectionTexts.t.template_title
            }
        }
        Label {
            width: parent.width - 32
            text: CollectionTexts.t.template_fields
            color: AppTheme.current.text
            font.pixelSize: 13
            font.weight: Font.Bold
            horizontalAlignment: Text.AlignLeft
        }
        Flow {
            width: parent.width - 32
            spacing: 6

            Repeater {
                model: Reminders.fields

                delegate: Button {
                    required property var modelData

                    objectName: "templateField_" + modelData.name
                    text: modelData.label
                    flat: true
                    font.pixelSize: 12
                    implicitHeight: 32
                    topInset: 0
                    bottomInset: 0
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    ToolTip.visible: hovered
                    ToolTip.text: modelData.name
                    onClicked: editor.insert(editor.cursorPosition, modelData.name)
                }
            }
        }
        Flow {
            width: parent.width - 32
            spacing: 8

            DesignAction {
                objectName: "saveReminderTemplate"
                label: CollectionTexts.t.save_template
                iconName: "save"
                primary: true
                onClicked: Reminders.saveTemplate(editor.text)
            }
            DesignAction {
                objectName: "restoreReminderTemplate"
                label: CollectionTexts.t.restore_default
                iconName: "refresh"
                enabled: !Reminders.templateIsDefault || editor.text !== Reminders.templateText
                onClicked: {
                    Reminders.restoreDefault();
                    editor.text = Reminders.templateText;
                }
            }
        }
    }
}
