import QtQuick
import QtQuick.Controls
import Marqen.App

// Exactly one of a few choices, drawn as joined segments.
Row {
    id: root

    // {label, value} maps.
    required property var options
    required property string current
    // What a reader hears for the group.
    property string groupName: ""

    signal chosen(string value)

    spacing: 0
    Accessible.role: Accessible.Grouping
    Accessible.name: groupName

    Repeater {
        model: root.options

        // qmllint disable unqualified
        delegate: Button {
            id: segment

            required property var modelData
            required property int index
            readonly property bool selected: modelData.value === root.current

            text: modelData.label
            focusPolicy: Qt.StrongFocus
            implicitHeight: 38
            leftPadding: 16
            rightPadding: 16
            topInset: 0
            bottomInset: 0
            checkable: false
            Accessible.role: Accessible.RadioButton
            Accessible.name: modelData.label
            Accessible.checkable: true
            Accessible.checked: selected
            onClicked: root.chosen(modelData.value)

            contentItem: Label {
                text: segment.text
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                color: segment.selected ? AppTheme.current.onPrimary : AppTheme.current.text
                font.pixelSize: 14
                font.weight: segment.selected ? Font.Bold : Font.Normal
            }
            background: Rectangle {
                color: segment.selected ? AppTheme.current.primary : AppTheme.current.surface
                border.width: 1
                border.color: segment.activeFocus ? AppTheme.current.primary : AppTheme.current.outline
                radius: 8
            }
        }
        // qmllint enable unqualified
    }
}
