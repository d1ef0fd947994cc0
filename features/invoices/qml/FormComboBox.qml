import QtQuick
import QtQuick.Controls
import Marqen.App

// A drop-down drawn like the forms' text fields.
ComboBox {
    id: root

    implicitHeight: 44
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.ComboBox

    background: Rectangle {
        radius: 8
        color: AppTheme.current.inputFill
        border.width: root.visualFocus ? 1.5 : 1
        border.color: root.visualFocus ? AppTheme.current.primary : AppTheme.current.outline
    }
}
