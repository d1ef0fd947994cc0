import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Marqen.App

// A page action: filled when primary, outlined otherwise. The label shrinks before it is cut.
Button {
    id: root

    required property string label
    property string iconName: ""
    property bool primary: false

    readonly property color foreground: primary ? AppTheme.current.onPrimary : AppTheme.current.primaryText

    text: label
    focusPolicy: Qt.StrongFocus
    leftPadding: 16
    rightPadding: 16
    topPadding: 0
    bottomPadding: 0
    topInset: 0
    bottomInset: 0
    implicitHeight: 42
    Accessible.role: Accessible.Button
    Accessible.name: label

    // Icon and label stay together in the middle; the label shrinks when the button is narrower than both.
    contentItem: RowLayout {
        spacing: 8

        Item {
            Layout.fillWidth: true
        }
        AppIcon {
            visible: root.iconName !== ""
            name: root.iconName
            size: 20
            color: root.foreground
        }
        Label {
            Layout.fillWidth: true
            Layout.maximumWidth: implicitWidth
            text: root.label
            color: root.foreground
            font.pixelSize: 15
            font.weight: Font.Bold
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 10
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            maximumLineCount: 1
        }
        Item {
            Layout.fillWidth: true
        }
    }

    background: Rectangle {
        radius: AppTheme.current.controlRadius
        color: root.primary ? AppTheme.current.primary : "transparent"
        border.width: root.visualFocus ? 2 : 1
        border.color: root.visualFocus ? AppTheme.current.text
                                       : (root.primary ? AppTheme.current.primary : AppTheme.current.outline)
        opacity: root.enabled ? 1 : 0.5

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: root.foreground
            opacity: root.down ? 0.16 : (root.hovered ? 0.08 : 0)
        }
    }

    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()
}
