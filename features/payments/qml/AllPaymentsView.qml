import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Marqen.App

// Every payment received, newest first, searched by customer name or notes.
Item {
    id: root

    property string routeKey
    property string routeName

    objectName: "allPayments"

    PaymentsPageModel {
        id: payments
    }

    // Opened as a page of its own (not as a tab), it draws its own background.
    Rectangle {
        anchors.fill: parent
        visible: root.routeName !== ""
        color: AppTheme.current.background
    }

    // One readable column, centred on a wide window.
    ColumnLayout {
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.topMargin: 16
        width: DesignRules.listWidth(root.width - 32)
        spacing: 12

        RowLayout {
            Layout.fillWidth: true

            DesignIconButton {
                objectName: "paymentsBack"
                visible: root.routeName !== ""
                iconName: "arrow_back"
                mirrorInRtl: true
                toolTipText: FrameTexts.t.back
                onClicked: Navigator.back()
            }
            Label {
                objectName: "paymentsTitle"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                text: LocaleService.text("nav_payments")
                color: AppTheme.current.text
                font.pixelSize: 20
                font.weight: Font.Bold
            }
        }

        TextField {
            id: search

            objectName: "paymentSearch"
            Layout.fillWidth: true
            implicitHeight: 46
            leftPadding: 40
            rightPadding: 40
            placeholderText: PaymentTexts.t.payment_search
            selectByMouse: true
            color: AppTheme.current.text
            placeholderTextColor: AppTheme.current.mutedText
            Accessible.role: Accessible.EditableText
            Accessible.name: placeholderText
            onTextEdited: payments.searchField = text
            background: Rectangle {
                radius: 8
                color: AppTheme.current.inputFill
                border.color: search.activeFocus ? AppTheme.current.primary : AppTheme.current.outline

                AppIcon {
                    anchors.left: parent.left
                    anchors.leftMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    name: "search"
                    color: AppTheme.current.mutedText
                }
            }

            DesignIconButton {
                objectName: "clearPaymentSearch"
                visible: search.text !== ""
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                iconName: "close"
                toolTipText: PaymentTexts.t.clear_search
                onClicked: {
                    search.text = "";
                    payments.clearSearch();
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                anchors.centerIn: parent
                visible: payments.loading
                running: visible
            }
            AppEmptyState {
                objectName: "paymentsEmpty"
                anchors.centerIn: parent
                width: Math.min(parent.width, 420)
                visible: payments.empty
                message: LocaleService.text("payment_empty")
                buttonLabel: LocaleService.text("payment_add")
                onButtonClicked: Navigator.push("/payments/create", {})
            }
            ListView {
                id: list

                objectName: "paymentsList"
                anchors.fill: parent
                visible: !payments.loading && !payments.empty
                clip: true
                spacing: 8
                model: payments.rows
                // The floating button stands over the list's foot: the last card can scroll clear of it. The
                // footer reaches the button by its id; Qt 6.4's qmllint cannot tell that it is bound to it.
                // qmllint disable unqualified
                footer: Item {
                    height: DesignRules.roomBelowList(addButton.height, addButton.anchors.bottomMargin)
                }
                // qmllint enable unqualified
                ScrollBar.vertical: ScrollBar {}

                // qmllint disable unqualified
                delegate: ItemDelegate {
                    required property var modelData

                    width: list.width
                    implicitHeight: 72
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData.customerName + " " + modelData.amount
                    onClicked: Navigator.openCustomer(modelData.customerId)

                    background: Rectangle {
                        radius: 12
                        color: AppTheme.current.surface
                        border.color: AppTheme.current.outline
                    }
                    contentItem: RowLayout {
                        spacing: 12

                        Rectangle {
                            Layout.preferredWidth: 40
                            Layout.preferredHeight: 40
                            radius: 20
                            color: Qt.rgba(AppTheme.current.settled.r, AppTheme.current.settled.g, AppTheme.current.settled.b, 0.12)
                            AppIcon {
                                anchors.centerIn: parent
                                name: "download"
                                color: AppTheme.current.settled
                            }
                        }
                        Column {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                width: parent.width
                                horizontalAlignment: Text.AlignLeft
                                text: modelData.customerName
                                color: AppTheme.current.text
                                font.weight: Font.Bold
                                elide: Text.ElideRight
                            }
                            Label {
                                width: parent.width
                                horizontalAlignment: Text.AlignLeft
                                text: modelData.dateLine
                                color: AppTheme.current.mutedText
                                font.pixelSize: 12
                                elide: Text.ElideRight
                            }
                        }
                        Label {
                            text: modelData.amount
                            color: AppTheme.current.settled
                            font.weight: Font.Bold
                            font.pixelSize: 15
                        }
                        DesignIconButton {
                            objectName: "printReceipt"
                            iconName: "print"
                            toolTipText: PaymentTexts.t.print_receipt
                            onClicked: PaymentReceipts.print(modelData.id)
                        }
                        DesignIconButton {
                            objectName: "shareReceipt"
                            iconName: "share"
                            toolTipText: PaymentTexts.t.share_receipt
                            onClicked: PaymentReceipts.share(modelData.id)
                        }
                    }
                }
                // qmllint enable unqualified
            }
        }
    }

    RoundButton {
        id: addButton

        objectName: "addPayment"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 20
        visible: !payments.empty
        text: LocaleService.text("payment_add")
        icon.source: DesignRules.iconUrl("add")
        radius: 24
        padding: 14
        Accessible.role: Accessible.Button
        Accessible.name: text
        onClicked: Navigator.push("/payments/create", {})
        palette.button: AppTheme.current.primary
        palette.buttonText: AppTheme.current.onPrimary
    }
}
