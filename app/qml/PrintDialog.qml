import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Marqen.App

// The program's print dialog: the printer (the system default first and chosen), the number of copies and the
// paper the document was built for; without a printer, the way to save the PDF instead. Escape cancels, and
// cancelling is no failure. Every question asked is answered, so the waiting print always resumes.
AppDialog {
    id: root

    property bool answered: false

    function answer(kind: string) {
        answered = true;
        close();
        if (kind === "print")
            vm.accept();
        else if (kind === "save")
            vm.saveInstead();
        else
            vm.cancel();
    }

    objectName: "printDialog"
    title: vm.t.title
    width: Math.min(460, (parent ? parent.width : 460) - 24)
    padding: 20
    closePolicy: Popup.CloseOnEscape
    onOpened: (vm.hasPrinters ? printerBox : savePdf).forceActiveFocus()
    onClosed: {
        if (!answered)
            vm.cancel();
    }

    PrintDialogModel {
        id: vm
    }

    Connections {
        target: PrintPrompt

        function onPrintAsked() {
            vm.load();
            root.answered = false;
            root.open();
        }
    }

    ColumnLayout {
        width: root.availableWidth
        spacing: 14

        Label {
            objectName: "printUnavailable"
            Layout.fillWidth: true
            visible: vm.unavailableText !== ""
            text: vm.unavailableText
            color: AppTheme.current.error
            font.pixelSize: 13
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
        }

        LabeledField {
            Layout.fillWidth: true
            visible: vm.hasPrinters
            label: vm.t.printer

            FormComboBox {
                id: printerBox

                objectName: "printerChoice"
                model: vm.printerLabels
                currentIndex: vm.printerIndex
                onActivated: index => vm.printerIndex = index
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            visible: !vm.hasPrinters
            spacing: 4

            Label {
                objectName: "noPrinter"
                Layout.fillWidth: true
                text: vm.t.no_printer
                color: AppTheme.current.text
                font.pixelSize: 16
                font.weight: Font.Bold
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
            Label {
                Layout.fillWidth: true
                text: vm.t.no_printer_hint
                color: AppTheme.current.mutedText
                font.pixelSize: 13
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 16
            visible: vm.hasPrinters

            LabeledField {
                Layout.preferredWidth: 150
                label: vm.t.copies

                SpinBox {
                    id: copiesBox

                    objectName: "printCopies"
                    from: vm.minCopies
                    to: vm.maxCopies
                    value: vm.copies
                    editable: true
                    focusPolicy: Qt.StrongFocus
                    textFromValue: (value, locale) => vm.copiesText(value)
                    valueFromText: (text, locale) => vm.copiesFromText(text)
                    validator: RegularExpressionValidator {
                        regularExpression: /[0-9٠-٩]{1,2}/
                    }
                    Accessible.role: Accessible.SpinBox
                    onValueModified: vm.copies = value
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 7

                Label {
                    Layout.fillWidth: true
                    text: vm.t.paper
                    color: AppTheme.current.text
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    horizontalAlignment: Text.AlignLeft
                }
                Label {
                    objectName: "printPaper"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 44
                    verticalAlignment: Text.AlignVCenter
                    text: vm.paperText
                    color: AppTheme.current.text
                    font.pixelSize: 16
                    horizontalAlignment: Text.AlignLeft
                    Accessible.name: vm.t.paper + " " + vm.paperText
                }
            }
        }
    }

    footer: RowLayout {
        spacing: 12

        Item {
            Layout.fillWidth: true
        }
        DesignAction {
            objectName: "printCancel"
            Layout.bottomMargin: 16
            label: vm.t.cancel
            onClicked: root.answer("cancel")
        }
        DesignAction {
            id: savePdf

            objectName: "printSavePdf"
            Layout.bottomMargin: 16
            Layout.rightMargin: 16
            Layout.leftMargin: 16
            visible: !vm.hasPrinters
            primary: true
            iconName: "picture_as_pdf"
            label: vm.t.save_pdf
            onClicked: root.answer("save")
        }
        DesignAction {
            objectName: "printAccept"
            Layout.bottomMargin: 16
            Layout.rightMargin: 16
            Layout.leftMargin: 16
            visible: vm.hasPrinters
            primary: true
            iconName: "print"
            label: vm.t.print
            onClicked: root.answer("print")
        }
    }
}
