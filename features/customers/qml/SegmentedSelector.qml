import QtQuick
import QtQuick.Controls
import Marqen.App

// A row of joined choices, the current one filled. `options` is a list of {value, label}; a current value that is
// none of them marks no segment.
Row {
    id: root

    required property var options
    property var current

    signal chosen(var value)

    spacing: 0

    // The delegates reach the selector by its id; Qt 6.4's qmllint cannot tell that they are bound to it.
    // qmllint disable unqualified
    Repeater {
        model: root.options

        delegate: Button {
            id: segment

            required property var modelData
            required property int index
            readonly property bool selected: modelData.value === root.current

            objectName: "segment_" + modelData.value
            text: modelData.label
            implicitHeight: 36
            leftPadding: 14
            rightPadding: 14
            topInset: 0
            bottomInset: 0
            checkable: false
            Accessible.role: Accessible.RadioButton
            Accessible.name: text
            Accessible.checked: selected
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: root.chosen(modelData.value)

            contentItem: Label {
                text: segment.text
                color: segment.selected ? AppTheme.current.onPrimary : AppTheme.current.text
                font.pixelSize: 14
                font.weight: segment.selected ? Font.Bold : Font.Normal
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                radius: 8
                color: segment.selected ? AppTheme.current.primary
                                        : (segment.hovered ? AppTheme.current.recordHighlight : AppTheme.current.inputFill)
                border.width: segment.visualFocus ? 2 : 1
                border.color: segment.visualFocus ? AppTheme.current.text : AppTheme.current.outline
            }
        }
    }
    // qmllint enable unqualified
}
