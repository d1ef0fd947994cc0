import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Marqen.App

// One equal-width button per option, the selected one filled; then an optional trailing block.
// `options` is a list of {value, label}.
RowLayout {
    id: root

    required property var options
    property var selected
    property Component trailing: null

    signal optionChosen(var value)

    spacing: 8

    // Delegates reach the block by its id; Qt 6.4's qmllint cannot tell that they are bound to it.
    // qmllint disable unqualified
    Repeater {
        model: root.options

        Button {
            id: option

            required property var modelData

            readonly property bool isSelected: modelData.value === root.selected

            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.preferredHeight: 38
            topPadding: 0
            bottomPadding: 0
            topInset: 0
            bottomInset: 0
            leftPadding: 8
            rightPadding: 8
            text: modelData.label
            checkable: false
            focusPolicy: Qt.StrongFocus
            Accessible.role: Accessible.Button
            Accessible.name: modelData.label
            Accessible.checkable: true
            Accessible.checked: isSelected
            onClicked: root.optionChosen(modelData.value)
            Keys.onReturnPressed: option.clicked()
            Keys.onEnterPressed: option.clicked()

            contentItem: Label {
                text: option.text
                color: option.isSelected ? AppTheme.current.onPrimary : AppTheme.current.secondary
                font.pixelSize: 13
                font.weight: Font.Bold
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 9
                maximumLineCount: 1
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                radius: AppTheme.current.controlRadius
                color: option.isSelected ? AppTheme.current.primary : AppTheme.current.inputFill
                border.width: option.visualFocus ? 2 : 1
                border.color: option.visualFocus ? AppTheme.current.text
                                                 : (option.isSelected ? AppTheme.current.primary : AppTheme.current.outline)
            }
        }
    }
    // qmllint enable unqualified
    Loader {
        visible: root.trailing !== null
        sourceComponent: root.trailing
    }
}
