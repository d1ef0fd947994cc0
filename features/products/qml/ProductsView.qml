import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Marqen.App

// Tab 5 and "/products": the catalog's figures, its search and category chips, and the product cards. The
// categories page and the product form open over it, on the same session (the catalog it extends).
Item {
    id: root

    readonly property ProductsSession session: productsSession
    readonly property var t: productsSession.t
    readonly property int margin: DesignRules.pageMargin(Window.width)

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

                DesignAction {
                    objectName: "manageCategories"
                    label: root.t.manage_categories
                    iconName: "category"
                    onClicked: root.openCategories()
                }
                DesignAction {
                    objectName: "newProduct"
                    label: root.t.new_product
                    iconName: "add"
                    primary: true
                    onClicked: root.openProductForm("")
                }
            }

            DesignStats {
                Layout.fillWidth: true

                DesignStat {
                    label: root.t.total_products
                    value: String(root.session.totalProducts)
                    iconName: "inventory_2"
                }
                DesignStat {
                    label: root.t.categories
                    value: String(root.session.totalCategories)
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
                        text: root.session.searchText
                        color: AppTheme.current.text
                        placeholderTextColor: AppTheme.current.secondary
                        font.pixelSize: 15
                        leftPadding: 14
                        rightPadding: 14
                        selectByMouse: true
                        Accessible.role: Accessible.EditableText
                        Accessible.name: root.t.search_hint
                        onTextEdited: root.session.search(text)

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
                            selected: root.session.selectedCategoryId === ""
                            onChosen: root.session.selectCategoryText("")
                        }
                        Repeater {
                            model: root.session.categories

                            // qmllint disable unqualified
                            delegate: CategoryChip {
                                required property var model

                                label: model.name
                                selected: root.session.selectedCategoryId === model.id
                                onChosen: root.session.selectCategoryText(model.id)
                            }
                            // qmllint enable unqualified
                        }
                    }

                    Label {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignLeft
                        visible: root.session.errorText !== ""
                        text: root.session.errorText
                        color: AppTheme.current.error
                        wrapMode: Text.Wrap
                    }
                    BusyIndicator {
                        Layout.alignment: Qt.AlignHCenter
                        visible: root.session.errorText === "" && root.session.loading
                        running: visible
                    }
                    Label {
                        objectName: "productsEmpty"
                        Layout.fillWidth: true
                        Layout.topMargin: 24
                        Layout.bottomMargin: 24
                        horizontalAlignment: Text.AlignHCenter
                        visible: root.session.errorText === "" && !root.session.loading
                                 && root.session.filteredCount === 0
                        text: root.session.emptyText
                        color: AppTheme.current.mutedText
                        font.pixelSize: 15
                        wrapMode: Text.Wrap
                    }

                    GridLayout {
                        id: grid

                        objectName: "productGrid"
                        Layout.fillWidth: true
                        visible: root.session.errorText === "" && !root.session.loading
                        columns: root.session.gridColumns(listColumn.width)
                        columnSpacing: 14
                        rowSpacing: 14

                        Repeater {
                            model: root.session.filtered

                            // qmllint disable unqualified
                            delegate: Rectangle {
                                id: card

                                required property var model
                                readonly property string productId: model.id
                                required property string name
                                required property string categoryName
                                required property string barcode
                                required property string description
                                required property string formattedPrice
                                required property string photo
                                required property bool hasPhoto

                                objectName: "productCard"
                                // Every cell as wide as a full row's, however few cards there are.
                                Layout.preferredWidth: (listColumn.width - (grid.columns - 1) * grid.columnSpacing)
                                                       / grid.columns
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
                                    RowLayout {
                                        Layout.fillWidth: true
                                        Layout.leftMargin: 12
                                        Layout.rightMargin: 4
                                        spacing: 4

                                        Label {
                                            Layout.fillWidth: true
                                            horizontalAlignment: Text.AlignLeft
                                            text: card.name
                                            color: AppTheme.current.text
                                            font.pixelSize: 15
                                            font.weight: Font.Bold
                                            elide: Text.ElideRight
                                        }
                                        DesignIconButton {
                                            id: menuButton

                                            objectName: "productMenuButton"
                                            iconName: "more_vert"
                                            toolTipText: root.t.product_menu
                                            iconColor: AppTheme.current.mutedText
                                            Accessible.role: Accessible.ButtonMenu
                                            onClicked: cardMenu.open()

                                            Menu {
                                                id: cardMenu

                                                objectName: "productMenu"
                                                y: menuButton.height
                                                x: menuButton.mirrored ? 0 : menuButton.width - width

                                                background: Rectangle {
                                                    implicitWidth: 200
                                                    radius: 10
                                                    color: AppTheme.current.surface
                                                    border.color: AppTheme.current.outline
                                                }

                                                MenuItem {
                                                    objectName: "productMenuEdit"
                                                    text: root.t.edit_product
                                                    onTriggered: root.openProductForm(card.productId)
                                                }
                                                MenuItem {
                                                    id: archiveItem

                                                    objectName: "productMenuArchive"
                                                    text: root.t.archive_product
                                                    onTriggered: archiveDialog.askFor(card.productId, card.name)

                                                    contentItem: Label {
                                                        text: archiveItem.text
                                                        color: AppTheme.current.error
                                                        font.pixelSize: 15
                                                        verticalAlignment: Text.AlignVCenter
                                                        horizontalAlignment: Text.AlignLeft
                                                    }
                                                }
                                            }
                                        }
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
                        // Read again when the language changes.
                        text: root.t.count_suffix !== undefined
                              ? root.session.countText(root.session.filteredCount) : ""
                        color: AppTheme.current.secondary
                        font.pixelSize: 13
                    }
                }
            }
        }
    }

    function openCategories() {
        categoriesPopup.open();
    }

    // An empty id: a new product.
    function openProductForm(productId: string) {
        productPopup.productId = productId;
        productPopup.open();
    }

    ArchiveConfirmDialog {
        id: archiveDialog

        property string productId: ""

        function askFor(id: string, name: string) {
            archiveDialog.productId = id;
            archiveDialog.ask(root.session.archiveQuestion(name, false));
        }

        parent: Overlay.overlay
        t: root.t
        onConfirmed: root.session.archive(archiveDialog.productId, false)
    }

    // The categories page: pushed over the tab, on the same controller, gone with it.
    Popup {
        id: categoriesPopup

        objectName: "categoriesPopup"
        parent: Overlay.overlay
        x: 0
        y: 0
        width: parent ? parent.width : root.width
        height: parent ? parent.height : root.height
        padding: 0
        modal: true
        focus: true
        closePolicy: Popup.CloseOnEscape
        onAboutToShow: categoriesLoader.active = true
        onClosed: categoriesLoader.active = false

        background: Rectangle {
            color: AppTheme.current.background
        }

        Loader {
            id: categoriesLoader

            anchors.fill: parent
            active: false
            focus: true
            // qmllint disable unqualified
            sourceComponent: CategoriesPage {
                session: root.session
                focus: true
                onBackRequested: categoriesPopup.close()
            }
            // qmllint enable unqualified
        }
    }

    // The product form: a full page on narrow windows, a dialog over a dimmed page on wide ones (the frame draws
    // both); it leaves through its own back request, never while busy.
    Popup {
        id: productPopup

        property string productId: ""

        objectName: "productFormPopup"
        parent: Overlay.overlay
        x: 0
        y: 0
        width: parent ? parent.width : root.width
        height: parent ? parent.height : root.height
        padding: 0
        modal: true
        dim: false
        focus: true
        closePolicy: Popup.NoAutoClose
        onAboutToShow: productLoader.active = true
        onClosed: productLoader.active = false

        background: Item {}

        Loader {
            id: productLoader

            anchors.fill: parent
            active: false
            focus: true
            // qmllint disable unqualified
            sourceComponent: ProductFormPage {
                catalog: root.session
                productId: productPopup.productId
                focus: true
                onBackRequested: productPopup.close()
            }
            // qmllint enable unqualified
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
