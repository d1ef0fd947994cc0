import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Marqen.App

// A flat text button in the brand colour, with an optional trailing icon.
Button {
    id: root

    required property string label
    property string iconName: ""
    property bool mirrorIconInRtl: false
    // The icon before the text (a back link's chevron) instead of after it.
    property bool iconLeading: false
    // The brand colour unless the screen marks this button as not the current one.
    property color textColor: AppTheme.current.primaryText

    text: label
    flat: true
    focusPolicy: Qt.StrongFocus
    topPadding: 0
    bottomPadding: 0
    topInset: 0
    bottomInset: 0
    leftPadding: 8
    rightPadding: 8
    implicitHeight: 36
    Accessible.role: Accessible.Button
    Accessible.name: label

    contentItem: RowLayout {
        spacing: 4

        AppIcon {
            visible: root.iconName !== "" && root.iconLeading
            name: root.iconName
            size: 18
            color: root.textColor
            mirrorInRtl: root.mirrorIconInRtl
        }
        Label {
            horizontalAlignment: Text.AlignLeft
            text: root.label
            color: root.textColor
            font.pixelSize: 14
            font.weight: Font.Bold
            verticalAlignment: Text.AlignVCenter
        }
        AppIcon {
            visible: root.iconName !== "" && !root.iconLeading
            name: root.iconName
            size: 18
            color: root.textColor
            mirrorInRtl: root.mirrorIconInRtl
        }
    }

    background: Rectangle {
        radius: AppTheme.current.controlRadius
        color: AppTheme.current.primaryText
        opacity: root.down ? 0.14 : (root.hovered ? 0.07 : 0)
        border.width: root.visualFocus ? 2 : 0
        border.color: AppTheme.current.primaryText
    }

    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()
}
