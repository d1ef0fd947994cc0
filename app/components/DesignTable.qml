import QtQuick
import QtQuick.Controls
import Marqen.App

// Rows of cells under column labels: a data table from 600 wide, stacked label/value blocks below.
//
// `rows` is a list of rows, each a list of cell values, one per column, or a view model's TableRows (whose one
// role is such a row). A cell is drawn by `cell`: by default
// its value as text; a screen hands in its own Component (pills, buttons) whose root declares
// `property var value`, `property int row`, `property int column` and `property bool stacked`.
Item {
    id: root

    required property var columns
    property var rows: []
    property Component cell: defaultCell
    property real minimumWidth: 0
    property real rowHeight: 52
    // Relative column widths in the table form; equal when empty.
    property var columnWeights: []
    property bool stacked: DesignRules.tableStacked(Window.width)

    readonly property real tableWidth: DesignRules.tableWidth(width, minimumWidth)

    implicitHeight: stacked ? stackedRows.implicitHeight : table.implicitHeight

    function columnWidth(column: int): real {
        if (root.columnWeights.length !== root.columns.length)
            return root.tableWidth / Math.max(root.columns.length, 1);
        let total = 0;
        for (const w of root.columnWeights)
            total += w;
        return root.tableWidth * root.columnWeights[column] / total;
    }

    Component {
        id: defaultCell

        Label {
            horizontalAlignment: Text.AlignLeft
            property var value
            property int row
            property int column
            property bool stacked

            text: value === undefined || value === null ? "" : String(value)
            color: AppTheme.current.text
            font.pixelSize: stacked ? 12 : 14
            elide: Text.ElideRight
            maximumLineCount: stacked ? 3 : 1
            wrapMode: stacked ? Text.Wrap : Text.NoWrap
            verticalAlignment: Text.AlignVCenter
        }
    }

    // Delegates reach the block by its id; Qt 6.4's qmllint cannot tell that they are bound to it.
    // qmllint disable unqualified
    component CellSlot: Loader {
        id: slot

        required property var cellValue
        required property int rowIndex
        required property int columnIndex

        sourceComponent: root.cell
        onLoaded: {
            item.value = Qt.binding(() => slot.cellValue);
            item.row = Qt.binding(() => slot.rowIndex);
            item.column = Qt.binding(() => slot.columnIndex);
            item.stacked = Qt.binding(() => root.stacked);
        }
    }

    Flickable {
        id: table

        objectName: "designTableWide"
        anchors.left: parent.left
        anchors.right: parent.right
        visible: !root.stacked
        implicitHeight: tableColumn.implicitHeight
        height: implicitHeight
        contentWidth: root.tableWidth
        contentHeight: tableColumn.implicitHeight
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.horizontal: ScrollBar {
            policy: root.tableWidth > table.width ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }

        Column {
            id: tableColumn

            width: root.tableWidth

            Rectangle {
                objectName: "designTableHeader"
                width: parent.width
                height: 44
                color: AppTheme.current.tableHeader

                Row {
                    anchors.fill: parent

                    Repeater {
                        model: root.columns

                        Label {
                            horizontalAlignment: Text.AlignLeft
                            required property string modelData
                            required property int index

                            width: root.columnWidth(index)
                            height: parent.height
                            leftPadding: 12
                            rightPadding: 12
                            text: modelData
                            color: AppTheme.current.secondary
                            font.pixelSize: 13
                            font.weight: Font.Bold
                            elide: Text.ElideRight
                            verticalAlignment: Text.AlignVCenter
                        }
                    }
                }
            }

            Repeater {
                model: root.rows

                Item {
                    id: tableRow

                    required property var modelData
                    required property int index

                    width: tableColumn.width
                    height: root.rowHeight

                    Row {
                        anchors.fill: parent

                        Repeater {
                            model: root.columns.length

                            Item {
                                id: cellBox

                                required property int index

                                width: root.columnWidth(index)
                                height: parent.height

                                CellSlot {
                                    anchors.fill: parent
                                    anchors.leftMargin: 12
                                    anchors.rightMargin: 12
                                    cellValue: tableRow.modelData[cellBox.index]
                                    rowIndex: tableRow.index
                                    columnIndex: cellBox.index
                                }
                            }
                        }
                    }
                    Rectangle {
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: 1
                        color: AppTheme.current.outline
                    }
                }
            }
        }
    }

    Column {
        id: stackedRows

        objectName: "designTableStacked"
        anchors.left: parent.left
        anchors.right: parent.right
        visible: root.stacked

        Repeater {
            id: stackedRepeater

            model: root.rows

            Column {
                id: block

                required property var modelData
                required property int index

                width: stackedRows.width
                topPadding: 10
                spacing: 6

                Repeater {
                    model: root.columns

                    Row {
                        id: line

                        required property string modelData
                        required property int index

                        width: block.width
                        spacing: 0

                        Label {
                            horizontalAlignment: Text.AlignLeft
                            visible: line.modelData !== ""
                            width: 85
                            text: line.modelData
                            color: AppTheme.current.secondary
                            font.pixelSize: 11
                            elide: Text.ElideRight
                            topPadding: 1
                        }
                        CellSlot {
                            width: line.modelData !== "" ? line.width - 85 : line.width
                            cellValue: block.modelData[line.index]
                            rowIndex: block.index
                            columnIndex: line.index
                        }
                    }
                }
                Item {
                    width: 1
                    height: 4
                }
                Rectangle {
                    width: parent.width
                    height: 1
                    color: AppTheme.current.outline
                    opacity: block.index < stackedRepeater.count - 1 ? 1 : 0
                }
            }
        }
    }
    // qmllint enable unqualified
}
