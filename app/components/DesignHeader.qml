import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Marqen.App

// The page title with its subtitle and actions; from 1000 wide title and actions share one row.
GridLayout {
    id: root

    required property string title
    property string subtitle: ""
    property bool narrowWindow: DesignRules.narrowWindow(Window.width)
    // DesignAction blocks.
    default property alias actions: actionFlow.data

    readonly property bool inline: DesignRules.headerInline(width)

    columns: inline ? 2 : 1
    columnSpacing: 24
    rowSpacing: 12

    ColumnLayout {
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignTop
        spacing: 2

        Label {
            horizontalAlignment: Text.AlignLeft
            Layout.fillWidth: true
            text: root.title
            color: AppTheme.current.text
            font.pixelSize: root.narrowWindow ? 18 : 22
            font.weight: Font.Bold
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
        }
        Label {
            horizontalAlignment: Text.AlignLeft
            Layout.fillWidth: true
            visible: root.subtitle !== ""
            text: root.subtitle
            color: AppTheme.current.secondary
            font.pixelSize: 14
            wrapMode: Text.Wrap
        }
    }

    Flow {
        id: actionFlow

        Layout.fillWidth: !root.inline
        Layout.maximumWidth: root.inline ? root.width * 0.6 : root.width
        Layout.alignment: root.inline ? Qt.AlignVCenter : Qt.AlignTop
        visible: children.length > 0
        spacing: 12
    }
}
