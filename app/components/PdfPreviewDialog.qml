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

    footer: RowLayout {
        spacing: 12

        Item {
            Layout.fillWidth: true
        }
        DesignAction {
            objectName: "previewShare"
            Layout.bottomMargin: 12
            visible: root.shareText !== ""
            label: root.shareText
            iconName: "share"
            onClicked: {
                root.close();
                root.shareRequested();
            }
        }
        DesignAction {
            objectName: "previewPrint"
            Layout.bottomMargin: 12
            visible: root.printText !== ""
            label: root.printText
            iconName: "print"
            onClicked: {
                root.close();
                root.printRequested();
            }
        }
        DesignAction {
            objectName: "previewClose"
            Layout.bottomMargin: 12
            Layout.rightMargin: 12
            Layout.leftMargin: 12
            primary: true
            label: root.closeText
            onClicked: root.close()
        }
    }
}
