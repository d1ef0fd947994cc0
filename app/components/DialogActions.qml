import QtQuick
import QtQuick.Layouts
import Marqen.App

// A dialog's footer: cancel, then the action that confirms, at the end of the row like every dialog's (on the
// left in Arabic, on the right in English).
RowLayout {
    id: root

    required property string cancelLabel
    required property string confirmLabel
    property bool confirmEnabled: true
    // The buttons' object names, by which tests find them.
    property string cancelName: ""
    property string confirmName: ""

    signal cancelled
    signal confirmed

    spacing: 12

    Item {
        Layout.fillWidth: true
    }
    DesignAction {
        objectName: root.cancelName
        Layout.bottomMargin: 16
        label: root.cancelLabel
        onClicked: root.cancelled()
    }
    DesignAction {
        objectName: root.confirmName
        Layout.bottomMargin: 16
        Layout.rightMargin: 16
        Layout.leftMargin: 16
        label: root.confirmLabel
        primary: true
        enabled: root.confirmEnabled
        onClicked: root.confirmed()
    }
}
