import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Marqen.App

// Where a shared document goes: the platform's save dialog (the portal's when one runs), then the offer to open
// the saved file. Every question asked is answered, so the waiting share always resumes.
Item {
    id: root

    FileDialog {
        id: saveDialog

        objectName: "documentSaveDialog"
        title: FrameTexts.t.save_file
        fileMode: FileDialog.SaveFile
        onAccepted: SavePrompt.choose(selectedFile)
        onRejected: SavePrompt.cancel()
    }

    AppDialog {
        id: openDialog

        property string path: ""
        property bool answered: false

        objectName: "documentSavedDialog"
        title: FrameTexts.t.file_saved
        width: Math.min(480, root.width - 24)
        padding: 20

        onClosed: {
            if (!answered)
                SavePrompt.answerOpen(false);
        }

        ColumnLayout {
            width: openDialog.availableWidth
            spacing: 6

            Label {
                Layout.fillWidth: true
                text: FrameTexts.t.file_saved_at
                color: AppTheme.current.mutedText
                font.pixelSize: 13
                horizontalAlignment: Text.AlignLeft
            }
            Label {
                objectName: "savedPath"
                Layout.fillWidth: true
                text: openDialog.path
                color: AppTheme.current.text
                font.pixelSize: 13
                wrapMode: Text.WrapAnywhere
                // A path reads left to right in either language.
                horizontalAlignment: LocaleService.isArabic ? Text.AlignRight : Text.AlignLeft
                LayoutMirroring.enabled: false
            }
        }

        footer: RowLayout {
            spacing: 12

            Item {
                Layout.fillWidth: true
            }
            DesignAction {
                objectName: "closeSaved"
                Layout.bottomMargin: 16
                label: FrameTexts.t.close
                onClicked: openDialog.answer(false)
            }
            DesignAction {
                objectName: "openSaved"
                Layout.bottomMargin: 16
                Layout.rightMargin: 16
                Layout.leftMargin: 16
                primary: true
                label: FrameTexts.t.open_file
                onClicked: openDialog.answer(true)
            }
        }

        function answer(open: bool) {
            answered = true;
            close();
            SavePrompt.answerOpen(open);
        }
    }

    Connections {
        target: SavePrompt

        function onSaveAsked(folderUrl: url, suggestedFileName: string, nameFilter: string) {
            saveDialog.currentFolder = folderUrl;
            saveDialog.nameFilters = [nameFilter];
            saveDialog.selectedFile = folderUrl + "/" + encodeURIComponent(suggestedFileName);
            saveDialog.open();
        }

        function onOpenOffered(path: string) {
            openDialog.path = path;
            openDialog.answered = false;
            openDialog.open();
        }
    }
}
