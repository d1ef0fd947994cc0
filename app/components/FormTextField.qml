import QtQuick
import QtQuick.Controls
import Marqen.App

// A filled text field of the entry forms, with an optional unit at its end and a helper line under it.
Column {
    id: root

    property alias text: field.text
    property alias placeholderText: field.placeholderText
    property alias inputMethodHints: field.inputMethodHints
    property alias validator: field.validator
    property alias input: field
    property string unit: ""
    property string helperText: ""
    property int fontSize: 15

    signal edited(string text)
    signal accepted

    spacing: 4

    TextField {
        id: field

        objectName: root.objectName + "Input"
        width: root.width
        // The unit sits at the end; the text keeps clear of it and starts at the reading start.
        readonly property bool mirrored: field.LayoutMirroring.enabled

        implicitHeight: 48
        leftPadding: root.unit !== "" && mirrored ? 52 : 14
        rightPadding: root.unit !== "" && !mirrored ? 52 : 14
        horizontalAlignment: Text.AlignLeft
        font.pixelSize: root.fontSize
        color: AppTheme.current.text
        placeholderTextColor: AppTheme.current.mutedText
        selectByMouse: true
        Accessible.role: Accessible.EditableText
        Accessible.name: root.Accessible.name
        onTextEdited: root.edited(text)
        onAccepted: root.accepted()

        background: Rectangle {
            radius: 8
            color: AppTheme.current.inputFill
            border.width: field.activeFocus ? 1.5 : 1
            border.color: field.activeFocus ? AppTheme.current.primary : AppTheme.current.outline

            Label {
                visible: root.unit !== ""
                anchors.verticalCenter: parent.verticalCenter
                anchors.right: parent.right
                anchors.rightMargin: 12
                text: root.unit
                color: AppTheme.current.mutedText
                font.pixelSize: 13
            }
        }
    }
    Label {
        visible: root.helperText !== ""
        width: root.width
        horizontalAlignment: Text.AlignLeft
        text: root.helperText
        color: AppTheme.current.mutedText
        font.pixelSize: 12
        wrapMode: Text.Wrap
    }

    function focusField() {
        field.forceActiveFocus();
    }
}
