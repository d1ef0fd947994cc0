import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Marqen.App

// One way on from a damaged ledger: a button with its title, and what it does under it.
ColumnLayout {
    id: root

    required property string title
    required property string detail
    property string iconName: ""
    property bool primary: false

    signal chosen

    spacing: 4

    DesignAction {
        objectName: root.objectName + "Button"
        Layout.fillWidth: true
        label: root.title
        iconName: root.iconName
        primary: root.primary
        Accessible.description: root.detail
        onClicked: root.chosen()
    }
    Label {
        Layout.fillWidth: true
        Layout.bottomMargin: 6
        horizontalAlignment: Text.AlignLeft
        text: root.detail
        font.pixelSize: 13
        color: AppTheme.current.mutedText
        wrapMode: Text.Wrap
    }
}
