import QtQuick
import QtQuick.Controls
import Marqen.App

// A centred modal dialog drawn in the look's colours (the style's own shadow needs a GPU renderer).
Dialog {
    id: root

    anchors.centerIn: Overlay.overlay
    modal: true
    focus: true

    background: Rectangle {
        radius: 10
        color: AppTheme.current.surface
        border.color: AppTheme.current.outline
    }

    header: Label {
        visible: root.title !== ""
        text: root.title
        padding: 20
        bottomPadding: 4
        font.pixelSize: 18
        font.weight: Font.Bold
        color: AppTheme.current.text
        elide: Text.ElideRight
    }

    Overlay.modal: Rectangle {
        color: AppTheme.current.scrim
    }
}
