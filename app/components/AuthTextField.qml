import QtQuick
import QtQuick.Controls
import Marqen.App

// A labelled, filled text field of the sign-in screens, with an optional icon button at its end.
LabeledField {
    id: root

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

    TextField {
        id: field
        objectName: root.objectName + "Input"
        implicitHeight: 48
        leftPadding: 14
        rightPadding: root.trailingIcon !== "" ? 48 : 14
        LayoutMirroring.enabled: root.leftToRight ? false : root.LayoutMirroring.enabled
        LayoutMirroring.childrenInherit: true
        font.pixelSize: 16
        color: AppTheme.current.text
        selectByMouse: true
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

        DesignIconButton {
            objectName: root.objectName + "Toggle"
            visible: root.trailingIcon !== ""
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            iconName: root.trailingIcon !== "" ? root.trailingIcon : "visibility"
            toolTipText: root.trailingText
            iconColor: AppTheme.current.mutedText
            focusPolicy: Qt.TabFocus
            onClicked: root.trailingClicked()
        }
    }
}
