import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Marqen.App

// The categories of the catalog, over the products screen and on its session: one card each with its number
// of products, renamed through the category dialog and archived after a confirmation.
Item {
    id: root

    required property ProductsSession session
    readonly property var t: root.session.t
    readonly property int margin: DesignRules.pageMargin(Window.width)

    signal backRequested

    objectName: "categoriesPage"
    Keys.onEscapePressed: root.backRequested()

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

            RowLayout {
                Layout.fillWidth: true
                spacing: 8

                DesignIconButton {
                    objectName: "categoriesBack"
                    Layout.alignment: Qt.AlignTop
                    iconName: "arrow_back"
                    toolTipText: root.t.back
                    mirrorInRtl: true
                    onClicked: root.backRequested()
                }
                DesignHeader {
                    Layout.fillWidth: true
                    title: root.t.categories_title

                    DesignAction {
                        objectName: "newCategory"
                        label: root.t.new_category
                        iconName: "add"
                        primary: true
                        onClicked: categoryDialog.edit("", "")
                    }
                }
            }

            Label {
                objectName: "categoriesEmpty"
                Layout.fillWidth: true
                Layout.topMargin: 24
                horizontalAlignment: Text.AlignHCenter
                visible: root.session.totalCategories === 0
                text: root.t.categories_empty
                color: AppTheme.current.mutedText
                font.pixelSize: 15
                wrapMode: Text.Wrap
            }

            GridLayout {
                id: grid

                objectName: "categoryGrid"
                Layout.fillWidth: true
                visible: root.session.totalCategories > 0
                columns: root.session.gridColumns(page.width)
                columnSpacing: 14
                rowSpacing: 14

                Repeater {
                    model: root.session.categories

                    // qmllint disable unqualified
                    delegate: Rectangle {
                        id: card

                        required property var model
                        readonly property string categoryId: model.id
                        readonly property string name: model.name
                        readonly property int productCount: model.productCount

                        objectName: "categoryCard"
                        // Every cell as wide as a full row's, however few cards there are.
                        Layout.preferredWidth: (page.width - (grid.columns - 1) * grid.columnSpacing)
                                               / grid.columns
                        implicitHeight: cardRow.implicitHeight + 24
                        radius: AppTheme.current.cardRadius
                        color: AppTheme.current.surface
                        border.color: AppTheme.current.outline
                        Accessible.role: Accessible.ListItem
                        Accessible.name: card.name

                        RowLayout {
                            id: cardRow

                            x: 14
                            y: 12
                            width: parent.width - 28
                            spacing: 10

                            Rectangle {
                                implicitWidth: 40
                                implicitHeight: 40
                                radius: 8
                                color: Qt.rgba(AppTheme.current.info.r, AppTheme.current.info.g,
                                               AppTheme.current.info.b, 0.12)

                                AppIcon {
                                    anchors.centerIn: parent
                                    name: "category"
                                    size: 22
                                    color: AppTheme.current.info
                                }
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2

                                Label {
                                    objectName: "categoryName"
                                    Layout.fillWidth: true
                                    horizontalAlignment: Text.AlignLeft
                                    text: card.name
                                    color: AppTheme.current.text
                                    font.pixelSize: 15
                                    font.weight: Font.Bold
                                    elide: Text.ElideRight
                                }
                                Label {
                                    objectName: "categoryCount"
                                    Layout.fillWidth: true
                                    horizontalAlignment: Text.AlignLeft
                                    // Read again when the language changes.
                                    text: root.t.count_suffix !== undefined
                                          ? root.session.countText(card.productCount) : ""
                                    color: AppTheme.current.secondary
                                    font.pixelSize: 13
                                }
                            }
                            DesignIconButton {
                                objectName: "editCategory"
                                iconName: "edit"
                                toolTipText: root.t.edit_category
                                onClicked: categoryDialog.edit(card.categoryId, card.name)
                            }
                            DesignIconButton {
                                objectName: "archiveCategory"
                                iconName: "delete"
                                iconColor: AppTheme.current.error
                                toolTipText: root.t.archive_category
                                onClicked: archiveDialog.askFor(card.categoryId, card.name)
                            }
                        }
                    }
                    // qmllint enable unqualified
                }
            }
        }
    }

    CategoryDialog {
        id: categoryDialog

        parent: Overlay.overlay
        t: root.t
    }

    ArchiveConfirmDialog {
        id: archiveDialog

        property string categoryId: ""

        function askFor(id: string, name: string) {
            archiveDialog.categoryId = id;
            archiveDialog.ask(root.session.archiveQuestion(name, true));
        }

        parent: Overlay.overlay
        t: root.t
        onConfirmed: root.session.archive(archiveDialog.categoryId, true)
    }
}
