import QtQuick
import QtQuick.Controls
import Marqen.App

// In settings: the reminder's text in the interface's language, its named fields, and "restore default".
DesignPanel {
    id: root

    objectName: "reminderTemplatePanel"
    title: CollectionTexts.t.template_title

    Column {
        width: parent.width
        spacing: 10

        Label {
            width: parent.width
            text: CollectionTexts.t.template_note
            color: AppTheme.current.mutedText
            font.pixelSize: 13
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignLeft
        }
        ScrollView {
            width: parent.width
            height: 140

            TextArea {
                id: editor

                objectName: "reminderTemplateEditor"
                text: Reminders.templateText
                wrapMode: TextEdit.Wrap
                font.pixelSize: 14
                color: AppTheme.current.text
                horizontalAlignment: Text.AlignLeft
                Accessible.role: Accessible.EditableText
                Accessible.name: CollectionTexts.t.template_title
                // Framed as the forms' notes are, so that it reads as a field to write in.
                background: Rectangle {
                    radius: 8
                    color: AppTheme.current.inputFill
                    border.color: editor.activeFocus ? AppTheme.current.primary : AppTheme.current.outline
                }
            }
        }
        Label {
            width: parent.width
            text: CollectionTexts.t.template_fields
            color: AppTheme.current.text
            font.pixelSize: 13
            font.weight: Font.Bold
            horizontalAlignment: Text.AlignLeft
        }
        Flow {
            width: parent.width
            spacing: 6

            // The chips reach the editor by its id; Qt 6.4's qmllint cannot tell that they are bound to it.
            // qmllint disable unqualified
            Repeater {
                model: Reminders.fields

                // A field's chip writes its name where the cursor is.
                delegate: Button {
                    id: chip

                    required property var modelData

                    objectName: "templateField_" + modelData.name
                    text: modelData.label
                    flat: true
                    font.pixelSize: 12
                    implicitHeight: 32
                    topInset: 0
                    bottomInset: 0
                    leftPadding: 12
                    rightPadding: 12
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    ToolTip.visible: hovered
                    ToolTip.text: modelData.name
                    contentItem: Label {
                        text: chip.text
                        font: chip.font
                        color: AppTheme.current.text
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    background: Rectangle {
                        radius: 16
                        color: chip.hovered ? AppTheme.current.inputFill : "transparent"
                        border.color: AppTheme.current.outline
                    }
                    onClicked: editor.insert(editor.cursorPosition, modelData.name)
                }
            }
        }
        Flow {
            width: parent.width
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
