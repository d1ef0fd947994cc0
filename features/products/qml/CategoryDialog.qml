import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Marqen.App

// A new category or a renamed one. A tap outside leaves it open; Escape closes it unless it is saving.
AppDialog {
    id: root

    required property var t
    readonly property CategoryDialogModel model: dialogModel

    // An empty id: a new category.
    function edit(categoryId: string, name: string) {
        dialogModel.reset(categoryId, name);
        root.open();
    }

    objectName: "categoryDialog"
    title: dialogModel.title
    width: Math.min(460, (parent ? parent.width : 460) - 24)
    padding: 20
    closePolicy: dialogModel.saving ? Popup.NoAutoClose : Popup.CloseOnEscape
    onOpened: nameField.forceActiveFocus()

    CategoryDialogModel {
        id: dialogModel

        onCloseRequested: root.close()
    }

    ColumnLayout {
        width: root.availableWidth
        spacing: 6

        LabeledField {
            Layout.fillWidth: true
            label: root.t.category_name

            TextField {
                id: nameField

                objectName: "categoryNameField"
                implicitHeight: 48
                leftPadding: 12
                rightPadding: 12
                text: dialogModel.name
                maximumLength: 100
                readOnly: dialogModel.saving
                color: AppTheme.current.text
                font.pixelSize: 16
                selectByMouse: true
                Accessible.role: Accessible.EditableText
                onTextEdited: dialogModel.name = text
                onAccepted: dialogModel.save()

                background: Rectangle {
                    radius: 8
                    color: AppTheme.current.inputFill
                    border.width: nameField.activeFocus || dialogModel.error !== "" ? 1.5 : 1
                    border.color: dialogModel.error !== "" ? AppTheme.current.error
                                  : nameField.activeFocus ? AppTheme.current.primary : AppTheme.current.outline
                }
            }
        }
        Label {
            objectName: "categoryError"
            Layout.fillWidth: true
            visible: dialogModel.error !== ""
            horizontalAlignment: Text.AlignLeft
            text: dialogModel.error
            color: AppTheme.current.error
            font.pixelSize: 13
            wrapMode: Text.Wrap
        }
    }

    footer: RowLayout {
        spacing: 12

        Item {
            Layout.fillWidth: true
        }
        DesignAction {
            objectName: "categoryCancel"
            Layout.bottomMargin: 16
            label: root.t.cancel
            enabled: !dialogModel.saving
            onClicked: root.close()
        }
        DesignAction {
            objectName: "categorySave"
            Layout.bottomMargin: 16
            Layout.rightMargin: 16
            Layout.leftMargin: 16
            label: dialogModel.saving ? root.t.saving : root.t.save
            primary: true
            enabled: !dialogModel.saving
            onClicked: dialogModel.save()
        }
    }
}
