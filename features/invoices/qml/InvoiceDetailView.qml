import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Marqen.App

// One invoice, read-only: number, status, date, lines, notes and amounts, with print, share and a PDF preview.
Page {
    id: root

    property string routeKey
    property string routeName
    property string recordId

    objectName: "invoiceDetail"

    InvoiceDetailModel {
        id: detail

        invoiceId: root.recordId
        onPreviewReady: preview.open()
        onDocumentFailed: message => NoticeService.showErrorSnack(message)
    }

    background: Rectangle {
        color: AppTheme.current.background
    }

    header: ToolBar {
        background: Rectangle {
            color: AppTheme.current.surface
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: AppTheme.current.outline
            }
        }

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 4

            DesignIconButton {
                objectName: "detailBack"
                iconName: "arrow_back"
                mirrorInRtl: true
                toolTipText: FrameTexts.t.back
                onClicked: Navigator.back()
            }
            Label {
                objectName: "detailTitle"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                text: InvoiceTexts.t.view_invoices + (detail.found ? " #" + detail.displayNumber : "")
                color: AppTheme.current.text
                font.pixelSize: 18
                font.weight: Font.Bold
                elide: Text.ElideRight
            }
            DesignIconButton {
                objectName: "detailPreview"
                visible: detail.found
                enabled: !detail.working
                iconName: "picture_as_pdf"
                toolTipText: InvoiceTexts.t.preview
                onClicked: detail.previewDocument()
            }
            DesignIconButton {
                objectName: "detailPrint"
                visible: detail.found
                enabled: !detail.working
                iconName: "print"
                toolTipText: InvoiceTexts.t.print
                onClicked: detail.printDocument()
            }
            DesignIconButton {
                objectName: "detailShare"
                visible: detail.found
                enabled: !detail.working
                iconName: "share"
                toolTipText: InvoiceTexts.t.share
                onClicked: detail.shareDocument()
            }
            DesignIconButton {
                id: correctionsButton

                objectName: "detailMore"
                visible: detail.found && detail.corrections !== null && detail.corrections.available
                iconName: "more_vert"
                toolTipText: InvoiceTexts.t.invoice_menu
                onClicked: correctionsMenu.open()

                Menu {
                    id: correctionsMenu

                    y: correctionsButton.height

                    MenuItem {
                        objectName: "detailReturn"
                        text: detail.corrections ? detail.corrections.texts.return_action : ""
                        onTriggered: returnDialog.open()
                    }
                    MenuItem {
                        objectName: "detailVoid"
                        text: detail.corrections ? detail.corrections.texts.void_action : ""
                        onTriggered: voidDialog.open()
                    }
                }
            }
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: detail.loading
        running: visible
    }
    Label {
        objectName: "detailNotFound"
        anchors.centerIn: parent
        visible: !detail.loading && !detail.found
        text: InvoiceTexts.t.not_found
        color: AppTheme.current.mutedText
        font.pixelSize: 16
    }

    Flickable {
        id: flick

        anchors.fill: parent
        visible: detail.found
        contentWidth: width
        contentHeight: cards.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: cards

            x: Math.max(16, (flick.width - 720) / 2)
            y: 16
            width: flick.width - 2 * x
            spacing: 14

            component Card: Rectangle {
                default property alias content: inner.data

                width: parent ? parent.width : 0
                implicitHeight: inner.implicitHeight + 28
                radius: 12
                color: AppTheme.current.surface
                border.color: AppTheme.current.outline

                Column {
                    id: inner

                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 14
                    spacing: 10
                }
            }
            component AmountRow: RowLayout {
                property string caption
                property string amount
                property color tint: AppTheme.current.text
                property bool bold: false

                width: parent ? parent.width : 0
                Label {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: parent.caption
                    color: parent.tint
                    font.weight: parent.bold ? Font.Bold : Font.Normal
                }
                Label {
                    text: parent.amount
                    color: parent.tint
                    font.weight: parent.bold ? Font.Bold : Font.DemiBold
                    font.pixelSize: parent.bold ? 17 : 14
                }
            }

            Card {
                RowLayout {
                    width: parent.width

                    Label {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignLeft
                        text: InvoiceTexts.t.invoice_status
                        color: AppTheme.current.primaryText
                        font.weight: Font.Bold
                    }
                    DesignPill {
                        objectName: "detailStatus"
                        label: detail.statusLabel
                    }
                }
                Rectangle {
                    width: parent.width
                    height: 1
                    color: AppTheme.current.outline
                }
                RowLayout {
                    width: parent.width

                    Label {
                        objectName: "detailDateLabel"
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignLeft
                        text: InvoiceTexts.t.detail_date
                        color: AppTheme.current.text
                    }
                    Label {
                        objectName: "detailDate"
                        text: detail.dateText
                        color: AppTheme.current.text
                        font.weight: Font.Bold
                    }
                }
            }

            Label {
                objectName: "detailItemsLabel"
                visible: detail.lines.length > 0
                text: InvoiceTexts.t.detail_items
                color: AppTheme.current.text
                font.pixelSize: 16
                font.weight: Font.Bold
            }
            Card {
                objectName: "detailLines"
                visible: detail.lines.length > 0

                Repeater {
                    model: detail.lines

                    // qmllint disable unqualified
                    Column {
                        required property var modelData
                        required property int index

                        width: parent ? parent.width : 0
                        spacing: 4

                        Rectangle {
                            visible: index > 0
                            width: parent.width
                            height: 1
                            color: AppTheme.current.outline
                        }
                        RowLayout {
                            width: parent.width

                            Column {
                                Layout.fillWidth: true
                                Label {
                                    width: parent.width
                                    horizontalAlignment: Text.AlignLeft
                                    text: modelData.description
                                    color: AppTheme.current.text
                                    wrapMode: Text.Wrap
                                }
                                Label {
                                    width: parent.width
                                    horizontalAlignment: Text.AlignLeft
                                    text: modelData.quantityPrice
                                    color: AppTheme.current.mutedText
                                    font.pixelSize: 12
                                }
                            }
                            Label {
                                text: modelData.lineTotal
                                color: AppTheme.current.text
                                font.weight: Font.Bold
                            }
                        }
                    }
                    // qmllint enable unqualified
                }
            }

            Card {
                visible: detail.notes !== ""

                Label {
                    text: InvoiceTexts.t.detail_notes
                    color: AppTheme.current.mutedText
                    font.pixelSize: 12
                }
                Label {
                    objectName: "detailNotes"
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft
                    text: detail.notes
                    color: AppTheme.current.text
                    wrapMode: Text.Wrap
                }
            }

            Card {
                objectName: "detailCorrections"
                visible: detail.correctionRows.length > 0

                Repeater {
                    model: detail.correctionRows

                    // qmllint disable unqualified
                    Column {
                        required property var modelData
                        required property int index

                        width: parent ? parent.width : 0
                        spacing: 2

                        Rectangle {
                            visible: index > 0
                            width: parent.width
                            height: 1
                            color: AppTheme.current.outline
                        }
                        RowLayout {
                            width: parent.width

                            Label {
                                Layout.fillWidth: true
                                horizontalAlignment: Text.AlignLeft
                                text: modelData.label + "  ·  " + modelData.date
                                color: AppTheme.current.text
                                font.weight: Font.Bold
                            }
                            Label {
                                text: modelData.amount
                                color: AppTheme.current.text
                                font.weight: Font.Bold
                            }
                        }
                        Label {
                            width: parent.width
                            horizontalAlignment: Text.AlignLeft
                            text: modelData.reason
                            color: AppTheme.current.mutedText
                            font.pixelSize: 13
                            wrapMode: Text.Wrap
                        }
                    }
                    // qmllint enable unqualified
                }
            }

            Card {
                AmountRow {
                    objectName: "detailTotal"
                    caption: InvoiceTexts.t.detail_amount
                    amount: detail.totalText
                }
                AmountRow {
                    objectName: "detailDiscount"
                    visible: detail.hasDiscount
                    caption: InvoiceTexts.t.detail_discount
                    amount: detail.discountText
                    tint: AppTheme.current.settled
                }
                Rectangle {
                    width: parent.width
                    height: 1
                    color: AppTheme.current.outline
                }
                AmountRow {
                    objectName: "detailNet"
                    caption: InvoiceTexts.t.detail_net
                    amount: detail.netText
                    tint: AppTheme.current.primaryText
                    bold: true
                }
            }
        }
    }

    VoidInvoiceDialog {
        id: voidDialog

        corrections: detail.corrections
    }
    ReturnInvoiceDialog {
        id: returnDialog

        corrections: detail.corrections
    }

    PdfPreviewDialog {
        id: preview

        title: InvoiceTexts.t.preview
        closeText: FrameTexts.t.close
        printText: InvoiceTexts.t.print
        shareText: InvoiceTexts.t.share
        pdf: detail.previewPdf
        onPrintRequested: detail.printDocument()
        onShareRequested: detail.shareDocument()
    }
}
