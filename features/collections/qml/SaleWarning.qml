import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Marqen.App

// Before a credit or installment sale to a customer with overdue dues: how much is overdue and how the customer
// has paid. A warning only; saving stays possible.
Rectangle {
    id: root

    required property QtObject accountData
    required property string customerId
    // Shown only for credit and installment sales.
    property bool applies: true

    objectName: "saleWarning"
    visible: root.applies && root.customerId !== "" && warning.hasOverdue
    implicitHeight: visible ? content.implicitHeight + 24 : 0
    radius: 8
    color: Qt.alpha(AppTheme.current.overdue, 0.08)
    border.width: 1
    border.color: AppTheme.current.overdue
    Accessible.role: Accessible.AlertMessage
    Accessible.name: CollectionTexts.t.sale_warning_title + " " + warning.warningText

    CustomerCollectionModel {
        id: warning

        accountData: root.accountData
        customerId: root.customerId
        arabic: LocaleService.isArabic
    }

    RowLayout {
        id: content

        anchors.fill: parent
        anchors.margins: 12
        spacing: 10

        AppIcon {
            Layout.alignment: Qt.AlignTop
            name: "warning"
            color: AppTheme.current.overdue
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            Label {
                Layout.fillWidth: true
                text: CollectionTexts.t.sale_warning_title
                color: AppTheme.current.overdue
                font.pixelSize: 14
                font.weight: Font.Bold
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.WordWrap
            }
            Label {
                objectName: "saleWarningText"
                Layout.fillWidth: true
                text: warning.warningText
                color: AppTheme.current.text
                font.pixelSize: 13
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.WordWrap
            }
            Label {
                Layout.fillWidth: true
                text: CollectionTexts.t.sale_warning_note
                color: AppTheme.current.mutedText
                font.pixelSize: 12
                horizontalAlignment: Text.AlignLeft
            }
        }
    }
}
