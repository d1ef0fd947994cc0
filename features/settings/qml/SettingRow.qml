import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Marqen.App

// A setting: its bold label and its control, side by side from 500 wide, the control under the label below;
// a divider under it.
ColumnLayout {
    id: root

    required property SettingsSession session
    required property string label
    // A line under the label (empty: none).
    property string detail: ""
    property bool divider: true
    default property alias control: holder.data

    readonly property bool sideBySide: session.rowSideBySide(width)

    spacing: 10

    GridLayout {
        Layout.fillWidth: true
        Layout.topMargin: 6
        columns: root.sideBySide ? 2 : 1
        columnSpacing: 16
        rowSpacing: 8

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                text: root.label
                color: AppTheme.current.text
                font.pixelSize: 14
                font.weight: Font.Bold
                wrapMode: Text.Wrap
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                visible: root.detail !== ""
                text: root.detail
                color: AppTheme.current.secondary
                font.pixelSize: 13
                wrapMode: Text.Wrap
            }
        }
        RowLayout {
            id: holder

            Layout.fillWidth: !root.sideBySide
            Layout.alignment: root.sideBySide ? (Qt.AlignVCenter | Qt.AlignRight) : Qt.AlignLeft
            spacing: 8
        }
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        visible: root.divider
        color: AppTheme.current.outline
    }
}
