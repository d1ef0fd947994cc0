import QtQuick
import QtQuick.Controls
import Marqen.App

// Adds a customer, or edits the one the page was opened with ("id").
AccountingFormFrame {
    id: root

    property string routeKey
    property string routeName
    property string recordId
    readonly property CustomerFormModel form: formModel

    objectName: "customerFormView"
    title: formModel.editing ? CustomerTexts.t.form_edit : CustomerTexts.t.form_new
    busy: formModel.saving
    maximumWidth: 580
    onBackRequested: Navigator.back()
    Component.onCompleted: nameField.forceActiveFocus()

    CustomerFormModel {
        id: formModel

        customerId: root.recordId
        onCloseRequested: Navigator.back()
    }

    // The fields are children of the frame's body column; qmllint cannot see that they are bound to this file.
    // qmllint disable unqualified
    ProgressBar {
        objectName: "customerFormLoading"
        width: parent ? parent.width : 0
        visible: formModel.loading
        indeterminate: true
    }

    Column {
        width: parent ? parent.width : 0
        visible: formModel.loadError !== ""
        spacing: 8

        Label {
            objectName: "customerFormLoadError"
            width: parent.width
            text: formModel.loadError
            color: AppTheme.current.error
            wrapMode: Text.WordWrap
            font.pixelSize: 14
        }
        DesignAction {
            objectName: "customerFormRetry"
            label: CustomerTexts.t.retry
            iconName: "refresh"
            onClicked: formModel.load()
        }
    }

    Rectangle {
        width: parent ? parent.width : 0
        implicitHeight: intro.implicitHeight + 24
        radius: 10
        color: AppTheme.current.recordHighlight
        border.color: AppTheme.current.outline

        Column {
            id: intro

            x: 14
            y: 12
            width: parent.width - 28
            spacing: 4

            Label {
                width: parent.width
                text: CustomerTexts.t.intro_heading
                color: AppTheme.current.text
                font.pixelSize: 15
                font.weight: Font.Bold
                wrapMode: Text.WordWrap
            }
            Label {
                width: parent.width
                text: CustomerTexts.t.intro_text
                color: AppTheme.current.mutedText
                font.pixelSize: 13
                wrapMode: Text.WordWrap
            }
        }
    }

    Column {
        width: parent ? parent.width : 0
        spacing: 6

        LabeledField {
            width: parent.width
            label: CustomerTexts.t.name_label

            TextField {
                id: nameField

                objectName: "customerNameField"
                implicitHeight: 48
                text: formModel.name
                maximumLength: 160
                placeholderText: CustomerTexts.t.name_hint
                placeholderTextColor: AppTheme.current.mutedText
                color: AppTheme.current.text
                font.pixelSize: 16
                selectByMouse: true
                Accessible.role: Accessible.EditableText
                onTextEdited: formModel.name = text
                onAccepted: phoneField.forceActiveFocus()
                KeyNavigation.tab: phoneField

                background: Rectangle {
                    radius: 8
                    color: AppTheme.current.inputFill
                    border.width: nameField.activeFocus || formModel.nameError !== "" ? 1.5 : 1
                    border.color: formModel.nameError !== "" ? AppTheme.current.error
                                  : nameField.activeFocus ? AppTheme.current.primary : AppTheme.current.outline
                }
            }
        }
        Label {
            objectName: "customerNameError"
            visible: formModel.nameError !== ""
            width: parent.width
            text: formModel.nameError
            color: AppTheme.current.error
            font.pixelSize: 13
        }
    }

    LabeledField {
        width: parent ? parent.width : 0
        label: CustomerTexts.t.phone_label

        TextField {
            id: phoneField

            objectName: "customerPhoneField"
            implicitHeight: 48
            text: formModel.phone
            maximumLength: 30
            placeholderText: CustomerTexts.t.phone_hint
            placeholderTextColor: AppTheme.current.mutedText
            color: AppTheme.current.text
            font.pixelSize: 16
            selectByMouse: true
            inputMethodHints: Qt.ImhDialableCharactersOnly
            // Phone numbers are written left to right in either language.
            LayoutMirroring.enabled: false
            horizontalAlignment: TextInput.AlignLeft
            Accessible.role: Accessible.EditableText
            onTextEdited: formModel.phone = text
            onAccepted: notesField.forceActiveFocus()
            KeyNavigation.tab: notesField

            background: Rectangle {
                radius: 8
                color: AppTheme.current.inputFill
                border.width: phoneField.activeFocus ? 1.5 : 1
                border.color: phoneField.activeFocus ? AppTheme.current.primary : AppTheme.current.outline
            }
        }
    }

    LabeledField {
        width: parent ? parent.width : 0
        label: CustomerTexts.t.notes_label

        TextArea {
            id: notesField

            objectName: "customerNotesField"
            implicitHeight: Math.max(96, contentHeight + topPadding + bottomPadding)
            text: formModel.notes
            placeholderText: CustomerTexts.t.notes_hint
            placeholderTextColor: AppTheme.current.mutedText
            color: AppTheme.current.text
            font.pixelSize: 15
            wrapMode: TextEdit.Wrap
            selectByMouse: true
            Accessible.role: Accessible.EditableText
            KeyNavigation.priority: KeyNavigation.BeforeItem
            KeyNavigation.tab: saveButton
            onTextChanged: {
                if (text.length > 2000)
                    text = text.slice(0, 2000);
                formModel.notes = text;
            }

            background: Rectangle {
                radius: 8
                color: AppTheme.current.inputFill
                border.width: notesField.activeFocus ? 1.5 : 1
                border.color: notesField.activeFocus ? AppTheme.current.primary : AppTheme.current.outline
            }
        }
    }

    // A new customer's previous balance from the paper ledger, with its day.
    Row {
        visible: !formModel.editing
        width: parent ? parent.width : 0
        spacing: 12

        LabeledField {
            width: (parent.width - parent.spacing) * 0.55
            label: CustomerTexts.t.opening_label

            TextField {
                id: openingField

                objectName: "customerOpeningField"
                implicitHeight: 48
                text: formModel.openingText
                placeholderText: CustomerTexts.t.opening_hint
                placeholderTextColor: AppTheme.current.mutedText
                color: AppTheme.current.text
                font.pixelSize: 16
                selectByMouse: true
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                Accessible.role: Accessible.EditableText
                Accessible.name: CustomerTexts.t.opening_label
                onTextEdited: formModel.openingText = text

                background: Rectangle {
                    radius: 8
                    color: AppTheme.current.inputFill
                    border.width: openingField.activeFocus || formModel.openingError !== "" ? 1.5 : 1
                    border.color: formModel.openingError !== "" ? AppTheme.current.error
                                  : openingField.activeFocus ? AppTheme.current.primary : AppTheme.current.outline
                }
            }
        }
        LabeledField {
            width: (parent.width - parent.spacing) * 0.45
            label: CustomerTexts.t.opening_date

            DatePickerField {
                objectName: "customerOpeningDate"
                label: CustomerTexts.t.opening_date
                minimumDate: "2000-01-01"
                value: formModel.openingDate
                onPicked: value => formModel.openingDate = value
            }
        }
    }
    Label {
        objectName: "customerOpeningError"
        visible: !formModel.editing && formModel.openingError !== ""
        width: parent ? parent.width : 0
        text: formModel.openingError
        color: AppTheme.current.error
        font.pixelSize: 13
    }

    Label {
        width: parent ? parent.width : 0
        text: formModel.editing ? CustomerTexts.t.balance_note : CustomerTexts.t.opening_note
        color: AppTheme.current.mutedText
        font.pixelSize: 13
        wrapMode: Text.WordWrap
    }

    footer: [
        DesignAction {
            objectName: "customerFormCancel"
            label: CustomerTexts.t.cancel
            enabled: !formModel.saving
            onClicked: root.backRequested()
        },
        DesignAction {
            id: saveButton

            objectName: "customerFormSave"
            label: formModel.saving ? CustomerTexts.t.saving : CustomerTexts.t.save_customer
            iconName: formModel.saving ? "" : "check"
            primary: true
            enabled: formModel.canSave
            onClicked: formModel.save()

            BusyIndicator {
                anchors.left: parent.left
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                width: 22
                height: 22
                visible: formModel.saving
                running: visible
            }
        }
    ]
    // qmllint enable unqualified
}
