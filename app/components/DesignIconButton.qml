import QtQuick
import QtQuick.Controls
import Marqen.App

// An icon-only button: its tooltip is also what a screen reader announces.
ToolButton {
    id: root

    required property string iconName
    required property string toolTipText
    property color iconColor: AppTheme.current.text
    property bool mirrorInRtl: false

    text: toolTipText
    display: AbstractButton.IconOnly
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: toolTipText
    ToolTip.text: toolTipText
    ToolTip.visible: hovered || visualFocus
    ToolTip.delay: 500

    contentItem: Item {
        implicitWidth: 24
        implicitHeight: 24

        AppIcon {
            anchors.centerIn: parent
            name: root.iconName
            size: 24
            color: root.enabled ? root.iconColor : AppTheme.current.mutedText
            mirrorInRtl: root.mirrorInRtl
        }
    }

    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()
}
