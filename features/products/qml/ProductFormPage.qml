import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Marqen.App

// A new product, or the one it was opened for, over the products screen: its six fields, the photo picked with
// the platform's file dialog and compressed off the window's thread, and the save.
AccountingFormFrame {
    id: root

    required property CatalogController catalog
    // Empty for a new product.
    property string productId: ""
    readonly property ProductFormSession form: formSession
    readonly property var t: formSession.t

    objectName: "productFormPage"
    title: formSession.title
    busy: formSession.busy
    maximumWidth: 640
    Component.onCompleted: {
        formSession.begin(root.catalog, root.productId);
        nameField.forceActiveFocus();
    }

    ProductFormSession {
        id: formSession

        // Saved: leave the form (busy is already over).
        onCloseRequested: root.backRequested()
    }

    // The fields are children of the frame's body column; qmllint cannot see that they are bound to this file.
    // qmllint disable unqualified
    Label {
        objectName: "productSection"
        width: parent ? parent.width : 0
        horizontalAlignment: Text.AlignLeft
        text: root.t.section
        color: AppTheme.current.primaryText
        font.pixelSize: 16
        font.weight: Font.Bold
        Accessible.role: Accessible.Heading
    }

    FormColumns {
        width: parent ? parent.width : 0

        Column {
            spacing: 6

            LabeledField {
                width: parent.width
                label: root.t.product_name

                TextField {
                    id: nameField

                    objectName: "productNameField"
                    implicitHeight: 48
                    leftPadding: 12
                    rightPadding: 12
                    text: formSession.name
                    maximumLength: 160
                    horizontalAlignment: TextInput.AlignLeft
                    color: AppTheme.current.text
                    font.pixelSize: 16
                    selectByMouse: true
                    Accessible.role: Accessible.EditableText
                    onTextEdited: formSession.name = text
                    KeyNavigation.tab: categoryBox

                    background: FieldBackground {
                        focused: nameField.activeFocus
                        failed: formSession.nameError !== ""
                    }
                }
            }
            FieldError {
                objectName: "productNameError"
                text: formSession.nameError
            }
        }

        Column {
            spacing: 6

            LabeledField {
                width: parent.width
                label: root.t.category

                ChoiceBox {
                    id: categoryBox

                    objectName: "productCategoryBox"
                    implicitHeight: 48
                    font.pixelSize: 15
                    model: formSession.categoryNames
                    currentIndex: formSession.categoryIndex
                    displayText: currentIndex >= 0 ? currentText : formSession.categoryHint
                    onActivated: index => formSession.categoryIndex = index
                    KeyNavigation.tab: barcodeField
                }
            }
            FieldError {
                objectName: "productCategoryError"
                text: formSession.categoryError
            }
        }
    }

    FormColumns {
        width: parent ? parent.width : 0

        Column {
            spacing: 6

            LabeledField {
                width: parent.width
                label: root.t.barcode

                TextField {
                    id: barcodeField

                    objectName: "productBarcodeField"
                    implicitHeight: 48
                    leftPadding: 12
                    rightPadding: 12
                    text: formSession.barcode
                    maximumLength: 128
                    color: AppTheme.current.text
                    font.pixelSize: 16
                    selectByMouse: true
                    inputMethodHints: Qt.ImhNoPredictiveText
                    // Barcodes are written left to right in either language.
                    LayoutMirroring.enabled: false
                    horizontalAlignment: TextInput.AlignLeft
                    Accessible.role: Accessible.EditableText
                    onTextEdited: formSession.barcode = text
                    KeyNavigation.tab: priceField

                    background: FieldBackground {
                        focused: barcodeField.activeFocus
                        failed: formSession.barcodeError !== ""
                    }
                }
            }
            FieldError {
                objectName: "productBarcodeError"
                text: formSession.barcodeError
            }
        }

        Column {
            spacing: 6

            LabeledField {
                width: parent.width
                label: root.t.price

                TextField {
                    id: priceField

                    objectName: "productPriceField"
                    implicitHeight: 48
                    leftPadding: 12
                    rightPadding: 12
                    text: formSession.price
                    color: AppTheme.current.text
                    font.pixelSize: 16
                    selectByMouse: true
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                    LayoutMirroring.enabled: false
                    horizontalAlignment: TextInput.AlignLeft
                    Accessible.role: Accessible.EditableText
                    onTextEdited: formSession.price = text
                    KeyNavigation.tab: pickButton

                    background: FieldBackground {
                        focused: priceField.activeFocus
                        failed: formSession.priceError !== ""
                    }
                }
            }
            FieldError {
                objectName: "productPriceError"
                text: formSession.priceError
            }
        }
    }

    Column {
        width: parent ? parent.width : 0
        spacing: 8

        Label {
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            text: root.t.photo
            color: AppTheme.current.text
            font.pixelSize: 14
            font.weight: Font.DemiBold
        }
        Flow {
            width: parent.width
            spacing: 12

            Rectangle {
                objectName: "productPhotoPreview"
                visible: formSession.hasPhoto
                width: 85
                height: 85
                radius: 8
                color: AppTheme.current.inputFill
                border.color: AppTheme.current.outline

                Image {
                    anchors.fill: parent
                    anchors.margins: 2
                    fillMode: Image.PreserveAspectFit
                    source: formSession.hasPhoto ? "data:image/webp;base64," + formSession.photo : ""
                    Accessible.ignored: true
                }
            }
            // Both buttons at the reading start, the remove button under the pick button.
            ColumnLayout {
                spacing: 8

                DesignAction {
                    id: pickButton

                    objectName: "pickProductPhoto"
                    Layout.alignment: Qt.AlignLeft
                    label: formSession.pickPhotoLabel
                    iconName: formSession.processingPhoto ? "" : "upload"
                    enabled: !formSession.busy
                    onClicked: photoDialog.open()
                    // The remove button is only there with a photo.
                    KeyNavigation.tab: removeButton.visible ? removeButton as Item : descriptionField as Item

                    BusyIndicator {
                        anchors.left: parent.left
                        anchors.leftMargin: 6
                        anchors.verticalCenter: parent.verticalCenter
                        width: 22
                        height: 22
                        visible: formSession.processingPhoto
                        running: visible
                    }
                }
                DesignTextButton {
                    id: removeButton

                    objectName: "removeProductPhoto"
                    Layout.alignment: Qt.AlignLeft
                    visible: formSession.hasPhoto
                    label: root.t.remove_photo
                    iconName: "delete"
                    enabled: !formSession.busy
                    onClicked: formSession.removePhoto()
                    KeyNavigation.tab: descriptionField
                }
            }
        }
        Label {
            objectName: "productPhotoNote"
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            text: root.t.photo_note
            color: AppTheme.current.mutedText
            font.pixelSize: 13
            wrapMode: Text.Wrap
        }
    }

    LabeledField {
        width: parent ? parent.width : 0
        label: root.t.description

        TextArea {
            id: descriptionField

            objectName: "productDescriptionField"
            // Three lines.
            implicitHeight: Math.max(3 * font.pixelSize * 1.5 + topPadding + bottomPadding,
                                     contentHeight + topPadding + bottomPadding)
            text: formSession.description
            horizontalAlignment: TextEdit.AlignLeft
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
                formSession.description = text;
            }

            background: FieldBackground {
                focused: descriptionField.activeFocus
                failed: false
            }
        }
    }

    Label {
        objectName: "productFormError"
        width: parent ? parent.width : 0
        visible: formSession.formError !== ""
        horizontalAlignment: Text.AlignLeft
        text: formSession.formError
        color: AppTheme.current.error
        font.pixelSize: 14
        wrapMode: Text.Wrap
    }

    footer: [
        DesignAction {
            objectName: "productFormCancel"
            label: root.t.cancel
            enabled: !formSession.busy
            onClicked: root.requestBack()
        },
        DesignAction {
            id: saveButton

            objectName: "productFormSave"
            label: formSession.saveLabel
            iconName: formSession.saving ? "" : "check"
            primary: true
            enabled: !formSession.busy
            onClicked: formSession.save()
        }
    ]

    FileDialog {
        id: photoDialog

        title: root.t.pick_photo
        nameFilters: [root.t.photo_filter]
        onAccepted: formSession.pickPhoto(selectedFile)
    }
    // qmllint enable unqualified

    component FieldError: Label {
        width: parent ? parent.width : 0
        visible: text !== ""
        horizontalAlignment: Text.AlignLeft
        color: AppTheme.current.error
        font.pixelSize: 13
        wrapMode: Text.Wrap
    }

    component FieldBackground: Rectangle {
        property bool focused: false
        property bool failed: false

        radius: 8
        color: AppTheme.current.inputFill
        border.width: focused || failed ? 1.5 : 1
        border.color: failed ? AppTheme.current.error : focused ? AppTheme.current.primary : AppTheme.current.outline
    }
}
