import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Marqen.App

// A PDF document's pages shown in a dialog, one under the other, scrolled, at most 650 by 750. Set `pdf` to the
// document's bytes. With `printText` or `shareText` set it also offers printing or sharing the document.
AppDialog {
    id: root

    property var pdf
    property string closeText: ""
    property string printText: ""
    property string shareText: ""

    signal printRequested
    signal shareRequested

    objectName: "pdfPreview"
    width: Math.min(Overlay.overlay ? Overlay.overlay.width - 32 : 520, 650)
    height: Math.min(Overlay.overlay ? Overlay.overlay.height - 48 : 720, 750)
    padding: 12
    closePolicy: Popup.CloseOnEscape

    Flickable {
        anchors.fill: parent
        id: flick

        contentWidth: width
        contentHeight: pages.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: pages

            width: flick.width
            spacing: 12

            Repeater {
                model: first.pageCount

                // qmllint disable unqualified
                PdfPreviewItem {
                    required property int index

                    width: pages.width
                    height: implicitHeight
                    pdf: root.pdf
                    page: index
                }
                // qmllint enable unqualified
            }
        }

        // Counts the pages of the document.
        PdfPreviewItem {
            id: first

            visible: false
            pdf: root.pdf
        }
    }

    // The actions wrap onto a second line where the dialog is too narrow for all three; they stand at the end
    // side, closing last.
    footer: Item {
        implicitHeight: actions.implicitHeight + 12

        Flow {
            id: actions

            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 12
            layoutDirection: Qt.RightToLeft

            DesignAction {
                objectName: "previewClose"
                primary: true
                label: root.closeText
                onClicked: root.close()
            }
            DesignAction {
                objectName: "previewPrint"
                visible: root.printText !== ""
                label: root.printText
                iconName: "print"
                onClicked: {
                    root.close();
                    root.printRequested();
                }
            }
            DesignAction {
                objectName: "previewShare"
                visible: root.shareText !== ""
                label: root.shareText
                iconName: "share"
                onClicked: {
                    root.close();
                    root.shareRequested();
                }
            }
        }
    }
}
