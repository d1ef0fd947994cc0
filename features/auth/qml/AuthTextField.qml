import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Marqen.App

// A labelled, filled text field of the sign-in screens, with an optional icon button at its end.
ColumnLayout {
    id: root

    required property string label
    property alias text: field.text
    property alias echoMode: field.echoMode
    property alias inputMethodHints: field.inputMethodHints
    // Addresses and passwords are typed left to right in either language.
    property bool leftToRight: false
    property string trailingIcon
    property string trailingText

    signal edited(string text)
    signal accepted
    signal trailingClicked

    spacing: 7

    Label {
        text: root.label
        font.pixelSize: 14
        font.weight: Font.DemiBold
        color: AppTheme.current.text
    }

    TextField {
        id: field
        objectName: root.objectName + "Input"
        Layout.fillWidth: true
        implicitHeight: 48
        leftPadding: 14
        rightPadding: root.trailingIcon !== "" ? 48 : 14
        LayoutMirroring.enabled: root.leftToRight ? false : root.LayoutMirroring.enabled
        LayoutMirroring.childrenInherit: true
        font.pixelSize: 16
        color: AppTheme.current.text
        selectByMouse: true
        Accessible.name: root.label
        Accessible.role: Accessible.EditableText
        Accessible.passwordEdit: echoMode === TextInput.Password
        onTextEdited: root.edited(text)
        onAccepted: root.accepted()

        background: Rectangle {
            radius: 8
            color: AppTheme.current.inputFill
            border.width: field.activeFocus ? 1.5 : 1
            border.color: field.activeFocus ? AppTheme.current.primary : AppTheme.current.outline
        }

        ToolButton {
            objectName: root.objectName + "Toggle"
            visible: root.trailingIcon !== ""
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: root.trailingText
            display: AbstractButton.IconOnly
            icon.source: root.trailingIcon === "" ? "" : DesignRules.iconUrl(root.trailingIcon)
            icon.color: AppTheme.current.mutedText
            icon.width: 20
            icon.height: 20
            focusPolicy: Qt.TabFocus
            Accessible.name: text
            ToolTip.visible: hovered
            ToolTip.text: text
            onClicked: root.trailingClicked()
        }
    }
}
