import QtQuick
import QtQuick.Controls
import Marqen.App

// A PDF document's pages shown in a dialog, one under the other, scrolled. Set `pdf` to the document's bytes.
AppDialog {
    id: root

    property var pdf
    property string closeText: ""

    objectName: "pdfPreview"
    width: Math.min(Overlay.overlay ? Overlay.overlay.width - 32 : 520, 560)
    height: Math.min(Overlay.overlay ? Overlay.overlay.height - 48 : 720, 820)
    padding: 12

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

    footer: Item {
        implicitHeight: 56

        DesignAction {
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            label: root.closeText
            onClicked: root.close()
        }
    }
}
