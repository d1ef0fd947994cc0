import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Marqen.App

// Tab 5 and "/products": the catalog's figures, its search and category chips, and the product cards.
Item {
    id: root

    readonly property ProductsSession session: productsSession
    readonly property CatalogController catalog: productsSession.controller
    readonly property var t: productsSession.t
    readonly property int margin: Window.width >= 600 ? 32 : 16

    objectName: "productsView"

    ProductsSession {
        id: productsSession
    }

    Flickable {
        anchors.fill: parent
        contentWidth: width
        contentHeight: page.implicitHeight + 2 * root.margin
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: page

            x: root.margin
            y: root.margin
            width: parent.width - 2 * root.margin
            spacing: 20

            DesignHeader {
                Layout.fillWidth: true
                title: root.t.title
                subtitle: root.t.subtitle
            }

            DesignStats {
                Layout.fillWidth: true

                DesignStat {
                    label: root.t.total_products
                    value: String(root.catalog.totalProducts)
                    iconName: "inventory_2"
                }
                DesignStat {
                    label: root.t.categories
                    value: String(root.catalog.totalCategories)
                    iconName: "category"
                    accent: AppTheme.current.info
                }
            }

            DesignPanel {
                Layout.fillWidth: true
                title: root.t.list

                ColumnLayout {
                    id: listColumn

                    width: parent.width
                    spacing: 14

                    TextField {
                        id: searchField

                        objectName: "productSearch"
                        Layout.fillWidth: true
                        implicitHeight: 44
                        placeholderText: root.t.search_hint
                        text: root.catalog.searchText
                        color: AppTheme.current.text
                        placeholderTextColor: AppTheme.current.secondary
                        font.pixelSize: 15
                        leftPadding: 14
                        rightPadding: 14
                        selectByMouse: true
                        Accessible.role: Accessible.EditableText
                        Accessible.name: root.t.search_hint
                        onTextEdited: root.catalog.search(text)

                        background: Rectangle {
                            radius: 8
                            color: AppTheme.current.inputFill
                            border.width: searchField.activeFocus ? 1.5 : 1
                            border.color: searchField.activeFocus ? AppTheme.current.primary : AppTheme.current.outline
                        }
                    }

                    Flow {
                        objectName: "categoryChips"
                        Layout.fillWidth: true
                        spacing: 8

                        CategoryChip {
                            label: root.t.all
                            selected: root.catalog.selectedCategoryId === ""
                            onChosen: root.catalog.selectCategoryText("")
                        }
                        Repeater {
                            model: root.catalog.categories

                            // qmllint disable unqualified
                            delegate: CategoryChip {
                                required property var model

                                label: model.name
                                selected: root.catalog.selectedCategoryId === model.id
                                onChosen: root.catalog.selectCategoryText(model.id)
                            }
                            // qmllint enable unqualified
                        }
                    }

                    Label {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignLeft
                        visible: root.catalog.errorText !== ""
                        text: root.catalog.errorText
                        color: AppTheme.current.error
                        wrapMode: Text.Wrap
                    }
                    BusyIndicator {
                        Layout.alignment: Qt.AlignHCenter
                        visible: root.catalog.errorText === "" && root.catalog.loading
                        running: visible
                    }
                    Label {
                        objectName: "productsEmpty"
                        Layout.fillWidth: true
                        Layout.topMargin: 24
                        Layout.bottomMargin: 24
                        horizontalAlignment: Text.AlignHCenter
                        visible: root.catalog.errorText === "" && !root.catalog.loading
                                 && root.catalog.filteredCount === 0
                        text: root.catalog.emptyText
                        color: AppTheme.current.mutedText
                        font.pixelSize: 15
                        wrapMode: Text.Wrap
                    }

                    GridLayout {
                        id: grid

                        objectName: "productGrid"
                        Layout.fillWidth: true
                        visible: root.catalog.errorText === "" && !root.catalog.loading
                        columns: root.session.gridColumns(listColumn.width)
                        columnSpacing: 14
                        rowSpacing: 14

                        Repeater {
                            model: root.catalog.filtered

                            // qmllint disable unqualified
                            delegate: Rectangle {
                                id: card

                                required property string name
                                required property string categoryName
                                required property string barcode
                                required property string description
                                required property string formattedPrice
                                required property string photo
                                required property bool hasPhoto

                                objectName: "productCard"
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                Layout.alignment: Qt.AlignTop
                                implicitHeight: cardColumn.implicitHeight
                                radius: AppTheme.current.cardRadius
                                color: AppTheme.current.surface
                                border.color: AppTheme.current.outline
                                clip: true
                                Accessible.role: Accessible.ListItem
                                Accessible.name: name

                                ColumnLayout {
                                    id: cardColumn

                                    width: parent.width
                                    spacing: 6

                                    Rectangle {
                                        Layout.fillWidth: true
                                        implicitHeight: 150
                                        color: AppTheme.current.inputFill
                                        radius: AppTheme.current.cardRadius

                                        Image {
                                            id: photoImage

                                            anchors.fill: parent
                                            anchors.margins: 8
                                            visible: card.hasPhoto && status !== Image.Error
                                            fillMode: Image.PreserveAspectFit
                                            asynchronous: true
                                            source: card.hasPhoto ? "data:image/webp;base64," + card.photo : ""
                                        }
                                        AppIcon {
                                            anchors.centerIn: parent
                                            visible: !photoImage.visible
                                            name: card.hasPhoto ? "error" : "inventory_2"
                                            size: 48
                                            color: AppTheme.current.mutedText
                                        }
                                    }
                                    Label {
                                        Layout.fillWidth: true
                                        Layout.leftMargin: 12
                                        Layout.rightMargin: 12
                                        horizontalAlignment: Text.AlignLeft
                                        text: card.name
                                        color: AppTheme.current.text
                                        font.pixelSize: 15
                                        font.weight: Font.Bold
                                        elide: Text.ElideRight
                                    }
                                    Label {
                                        Layout.fillWidth: true
                                        Layout.leftMargin: 12
                                        Layout.rightMargin: 12
                                        horizontalAlignment: Text.AlignLeft
                                        text: card.categoryName
                                        color: AppTheme.current.secondary
                                        font.pixelSize: 13
                                        elide: Text.ElideRight
                                    }
                                    Label {
                                        Layout.leftMargin: 12
                                        Layout.rightMargin: 12
                                        text: card.barcode
                                        // Barcodes read left to right in either language.
                                        LayoutMirroring.enabled: false
                                        horizontalAlignment: Text.AlignLeft
                                        textFormat: Text.PlainText
                                        color: AppTheme.current.mutedText
                                        font.pixelSize: 12
                                    }
                                    Label {
                                        Layout.fillWidth: true
                                        Layout.leftMargin: 12
                                        Layout.rightMargin: 12
                                        horizontalAlignment: Text.AlignLeft
                                        visible: card.description !== ""
                                        text: card.description
                                        color: AppTheme.current.text
                                        font.pixelSize: 13
                                        wrapMode: Text.Wrap
                                        maximumLineCount: 2
                                        elide: Text.ElideRight
                                    }
                                    Label {
                                        Layout.fillWidth: true
                                        Layout.leftMargin: 12
                                        Layout.rightMargin: 12
                                        Layout.bottomMargin: 12
                                        horizontalAlignment: Text.AlignLeft
                                        text: card.formattedPrice
                                        color: AppTheme.current.primaryText
                                        font.pixelSize: 15
                                        font.weight: Font.Bold
                                    }
                                }
                            }
                            // qmllint enable unqualified
                        }
                    }

                    Label {
                        objectName: "productCount"
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignLeft
                        text: root.session.countText(root.catalog.filteredCount)
                        color: AppTheme.current.secondary
                        font.pixelSize: 13
                    }
                }
            }
        }
    }

    component CategoryChip: Button {
        id: chip

        required property string label
        property bool selected: false

        signal chosen

        text: label
        focusPolicy: Qt.StrongFocus
        implicitHeight: 34
        leftPadding: 14
        rightPadding: 14
        topInset: 0
        bottomInset: 0
        Accessible.role: Accessible.RadioButton
        Accessible.name: label
        Accessible.checkable: true
        Accessible.checked: selected
        onClicked: chip.chosen()

        contentItem: Label {
            text: chip.label
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: chip.selected ? AppTheme.current.onPrimary : AppTheme.current.text
            font.pixelSize: 13
            font.weight: chip.selected ? Font.Bold : Font.Normal
        }
        background: Rectangle {
            radius: height / 2
            color: chip.selected ? AppTheme.current.primary : AppTheme.current.surface
            border.color: chip.activeFocus ? AppTheme.current.primary : AppTheme.current.outline
        }
    }
}
