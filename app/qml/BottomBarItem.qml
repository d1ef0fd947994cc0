import QtQuick
import QtQuick.Controls
import Marqen.App

// One item of the narrow shell's bottom bar; highlighted in brand green on a pale green ground.
ItemDelegate {
    id: root

    required property string iconName

    highlighted: false
    Accessible.name: text
    Accessible.role: Accessible.Button
    Accessible.checkable: true
    Accessible.checked: highlighted

    background: Rectangle {
        radius: 10
        color: root.highlighted ? Qt.alpha(AppTheme.current.primary, 0.12)
                                : root.hovered ? Qt.alpha(AppTheme.current.text, 0.05) : "transparent"
        border.width: root.visualFocus ? 2 : 0
        border.color: AppTheme.current.primary
    }

    contentItem: Column {
        spacing: 2

        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: root.iconName
            size: 24
            color: root.highlighted ? AppTheme.current.primary : AppTheme.current.mutedText
        }
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.text
            font.pixelSize: 12
            font.weight: root.highlighted ? Font.Bold : Font.Normal
            color: root.highlighted ? AppTheme.current.primary : AppTheme.current.mutedText
            elide: Text.ElideRight
        }
    }
}
