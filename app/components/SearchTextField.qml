import QtQuick
import QtQuick.Controls
import Marqen.App

// A filled text field with a search icon at its start and, while it holds text, a clear button at its end.
TextField {
    id: root

    property string clearText: ""
    property bool clearable: clearText !== ""

    signal cleared

    // Anchors follow the reading direction; paddings do not, so they are swapped here.
    readonly property bool mirroredLayout: LayoutMirroring.enabled
    readonly property real endPadding: clearable && text !== "" ? 44 : 14

    implicitHeight: 44
    leftPadding: mirroredLayout ? endPadding : 40
    rightPadding: mirroredLayout ? 40 : endPadding
    font.pixelSize: 15
    color: AppTheme.current.text
    placeholderTextColor: AppTheme.current.mutedText
    selectByMouse: true
    Accessible.role: Accessible.EditableText
    Accessible.name: placeholderText

    background: Rectangle {
        radius: 8
        color: AppTheme.current.inputFill
        border.width: root.activeFocus ? 1.5 : 1
        border.color: root.activeFocus ? AppTheme.current.primary : AppTheme.current.outline
    }

    AppIcon {
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        name: "search"
        size: 20
        color: AppTheme.current.mutedText
    }

    DesignIconButton {
        objectName: root.objectName + "Clear"
        visible: root.clearable && root.text !== ""
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        iconName: "close"
        toolTipText: root.clearText
        iconColor: AppTheme.current.mutedText
        enabled: root.enabled
        focusPolicy: Qt.TabFocus
        onClicked: {
            root.clear();
            root.cleared();
        }
    }
}
