import QtQuick
import QtQuick.Controls
import Marqen.App

// A customer's actions: view, payment, invoice, edit and, after a confirmation, delete (archive).
DesignIconButton {
    id: root

    required property string customerId
    required property string customerName
    // Told to archive once the deletion is confirmed.
    signal deleteConfirmed(string customerId)

    objectName: "customerMenuButton"
    // Vertical dots in the wide table, horizontal ones on the narrow cards.
    property bool horizontalDots: false

    iconName: horizontalDots ? "more_horiz" : "more_vert"
    toolTipText: CustomerTexts.t.customer_actions
    iconColor: AppTheme.current.mutedText
    Accessible.role: Accessible.ButtonMenu
    onClicked: menu.open()

    Menu {
        id: menu

        objectName: "customerMenu"
        y: root.height
        x: root.mirrored ? 0 : root.width - width

        background: Rectangle {
            implicitWidth: 200
            radius: 10
            color: AppTheme.current.surface
            border.color: AppTheme.current.outline
        }

        MenuItem {
            objectName: "customerMenuView"
            text: CustomerTexts.t.menu_view
            onTriggered: Navigator.openCustomer(root.customerId)
        }
        MenuItem {
            objectName: "customerMenuPayment"
            text: CustomerTexts.t.menu_payment
            onTriggered: Navigator.customerAction("/payments/create", root.customerId)
        }
        MenuItem {
            objectName: "customerMenuInvoice"
            text: CustomerTexts.t.menu_invoice
            onTriggered: Navigator.customerAction("/invoices/create", root.customerId)
        }
        MenuItem {
            objectName: "customerMenuEdit"
            text: CustomerTexts.t.menu_edit
            onTriggered: Navigator.push("/customers/create", { id: root.customerId, edit: true })
        }
        MenuItem {
            id: deleteItem

            objectName: "customerMenuDelete"
            text: CustomerTexts.t.menu_delete
            onTriggered: confirm.open()

            contentItem: Label {
                text: deleteItem.text
                color: AppTheme.current.error
                font.pixelSize: 15
                verticalAlignment: Text.AlignVCenter
                horizontalAlignment: Text.AlignLeft
            }
        }
    }

    AppDialog {
        id: confirm

        objectName: "deleteCustomerDialog"
        parent: Overlay.overlay
        title: CustomerTexts.t.delete_title
        width: Math.min(400, (parent ? parent.width : 400) - 32)

        Label {
            width: parent ? parent.width : 0
            text: CustomerTexts.t.delete_question.arg(root.customerName)
            wrapMode: Text.WordWrap
            color: AppTheme.current.text
            font.pixelSize: 15
        }

        footer: Row {
            layoutDirection: root.mirrored ? Qt.RightToLeft : Qt.LeftToRight
            spacing: 8
            padding: 16

            DesignAction {
                objectName: "deleteCustomerCancel"
                label: CustomerTexts.t.cancel
                onClicked: confirm.reject()
            }
            Button {
                id: confirmButton

                objectName: "deleteCustomerConfirm"
                text: CustomerTexts.t.delete
                implicitHeight: 42
                leftPadding: 20
                rightPadding: 20
                Accessible.role: Accessible.Button
                Accessible.name: text
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                onClicked: {
                    confirm.close();
                    root.deleteConfirmed(root.customerId);
                }

                contentItem: Label {
                    text: confirmButton.text
                    color: "white"
                    font.pixelSize: 15
                    font.weight: Font.Bold
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    radius: AppTheme.current.controlRadius
                    color: confirmButton.down ? Qt.darker(AppTheme.current.error, 1.2) : AppTheme.current.error
                    border.width: confirmButton.visualFocus ? 2 : 0
                    border.color: AppTheme.current.text
                }
            }
        }
    }
}
