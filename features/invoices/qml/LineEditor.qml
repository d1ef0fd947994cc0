import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Marqen.App

// One invoice line's editor. Its fields start with the line's values and are not rewritten while typed: every
// keystroke hands the three texts to the form, which rebuilds the line under the same identity.
Item {
    id: root

    required property InvoiceFormSession form
    required property int index
    required property string description
    required property int quantity
    required property string unitPriceText
    required property string formattedLineTotal
    property bool narrow: false

    implicitHeight: narrow ? card.implicitHeight : wide.implicitHeight

    function edit() {
        const description = root.narrow ? nameNarrow.text : nameWide.text;
        const quantity = root.narrow ? quantityNarrow.text : quantityWide.text;
        const price = root.narrow ? priceNarrow.text : priceWide.text;
        root.form.editItem(root.index, description, quantity, price);
    }

    function step(delta: int) {
        if (root.form.stepQuantity(root.index, quantityNarrow.text, delta))
            quantityNarrow.text = String(root.quantity);
    }

    // Wide: description, then quantity, unit price (twice as wide) and delete.
    Column {
        id: wide

        visible: !root.narrow
        width: root.width
        spacing: 8

        FormTextField {
            id: nameWide

            objectName: "lineDescription" + root.index
            width: parent.width
            placeholderText: InvoiceTexts.t.item_description
            Accessible.name: InvoiceTexts.t.item_description
            Component.onCompleted: text = root.description
            onEdited: root.edit()
        }
        RowLayout {
            width: parent.width
            spacing: 8

            FormTextField {
                id: quantityWide

                objectName: "lineQuantity" + root.index
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                placeholderText: InvoiceTexts.t.quantity
                inputMethodHints: Qt.ImhDigitsOnly
                Accessible.name: InvoiceTexts.t.quantity
                Component.onCompleted: text = String(root.quantity)
                onEdited: root.edit()
            }
            FormTextField {
                id: priceWide

                objectName: "linePrice" + root.index
                Layout.fillWidth: true
                Layout.preferredWidth: 2
                placeholderText: InvoiceTexts.t.unit_price
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                unit: InvoiceTexts.t.currency
                Accessible.name: InvoiceTexts.t.unit_price
                Component.onCompleted: text = root.unitPriceText
                onEdited: root.edit()
            }
            DesignIconButton {
                objectName: "lineDelete" + root.index
                iconName: "delete"
                iconColor: AppTheme.current.error
                toolTipText: InvoiceTexts.t.delete_line
                onClicked: root.form.removeItem(root.index)
            }
        }
    }

    // Narrow: a bordered card with the name, the quantity stepper, the price and the line's total.
    Rectangle {
        id: card

        visible: root.narrow
        width: root.width
        implicitHeight: cardColumn.implicitHeight + 20
        radius: 10
        color: AppTheme.current.surface
        border.color: AppTheme.current.outline

        Column {
            id: cardColumn

            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 10
            spacing: 8

            FormTextField {
                id: nameNarrow

                objectName: "lineDescriptionNarrow" + root.index
                width: parent.width
                placeholderText: InvoiceTexts.t.item_name_hint
                Accessible.name: InvoiceTexts.t.item_name_hint
                Component.onCompleted: text = root.description
                onEdited: root.edit()
            }
            Rectangle {
                width: parent.width
                height: 1
                color: AppTheme.current.outline
            }
            RowLayout {
                width: parent.width
                spacing: 6

                Label {
                    text: InvoiceTexts.t.quantity
                    color: AppTheme.current.mutedText
                    font.pixelSize: 12
                }
                DesignIconButton {
                    objectName: "lineMore" + root.index
                    iconName: "add"
                    toolTipText: InvoiceTexts.t.more_quantity
                    onClicked: root.step(1)
                }
                FormTextField {
                    id: quantityNarrow

                    objectName: "lineQuantityNarrow" + root.index
                    Layout.preferredWidth: 56
                    inputMethodHints: Qt.ImhDigitsOnly
                    Accessible.name: InvoiceTexts.t.quantity
                    Component.onCompleted: text = String(root.quantity)
                    onEdited: root.edit()
                }
                DesignIconButton {
                    objectName: "lineLess" + root.index
                    iconName: "remove"
                    enabled: root.quantity >= 2
                    toolTipText: InvoiceTexts.t.less_quantity
                    onClicked: root.step(-1)
                }
                Item {
                    Layout.fillWidth: true
                }
                DesignIconButton {
                    objectName: "lineDeleteNarrow" + root.index
                    iconName: "delete"
                    iconColor: AppTheme.current.error
                    toolTipText: InvoiceTexts.t.delete_line
                    onClicked: root.form.removeItem(root.index)
                }
            }
            RowLayout {
                width: parent.width
                spacing: 8

                FormTextField {
                    id: priceNarrow

                    objectName: "linePriceNarrow" + root.index
                    Layout.fillWidth: true
                    placeholderText: InvoiceTexts.t.unit_price
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                    unit: InvoiceTexts.t.currency
                    Accessible.name: InvoiceTexts.t.unit_price
                    Component.onCompleted: text = root.unitPriceText
                    onEdited: root.edit()
                }
                FormTotalBox {
                    Layout.preferredWidth: 130
                    label: InvoiceTexts.t.line_total
                    amount: root.formattedLineTotal
                }
            }
        }
    }
}
