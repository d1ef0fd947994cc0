import QtQuick
import QtQuick.Controls
import Marqen.App

// A drop-down drawn like the forms' text fields.
ComboBox {
    id: root

    // A control inside a dialog does not take the page's mirroring: the language puts the arrow at the end, on the
    // left in Arabic.
    LayoutMirroring.enabled: LocaleService.isArabic
    LayoutMirroring.childrenInherit: true
    implicitHeight: 44
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.ComboBox

    contentItem: Label {
        leftPadding: 12
        rightPadding: 8
        horizontalAlignment: Text.AlignLeft
        verticalAlignment: Text.AlignVCenter
        text: root.displayText
        color: root.enabled ? AppTheme.current.text : AppTheme.current.mutedText
        font.pixelSize: 14
        elide: Text.ElideRight
    }

    background: Rectangle {
        radius: 8
        color: AppTheme.current.inputFill
        border.width: root.visualFocus ? 1.5 : 1
        border.color: root.visualFocus ? AppTheme.current.primary : AppTheme.current.outline
    }
}
