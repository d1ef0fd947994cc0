import QtQuick
import QtQuick.Controls
import Marqen.App

// A drop-down drawn in the look's colours, as wide as its longest choice. `model` is a list of texts.
ComboBox {
    id: root

    implicitHeight: 38
    implicitWidth: DesignRules.choiceBoxWidth(sizer.implicitWidth)
    // The text's own paddings keep the room for the arrow; the style's would take it a second time and cut the text.
    leftPadding: 0
    rightPadding: 0
    font.pixelSize: 14
    Accessible.name: displayText
    Accessible.role: Accessible.ComboBox

    // As wide as the longest choice, measured by laying the choices out unseen. The labels reach the box by its
    // id; Qt 6.4's qmllint cannot tell that they are bound to it.
    // qmllint disable unqualified
    Column {
        id: sizer

        // Not `visible: false`: a column lays out only shown items, and would measure nothing.
        opacity: 0

        Repeater {
            model: root.model

            Label {
                required property string modelData

                text: modelData
                font: root.font
            }
        }
    }
    // qmllint enable unqualified

    contentItem: Label {
        leftPadding: root.mirrored ? 32 : 12
        rightPadding: root.mirrored ? 12 : 32
        text: root.displayText
        font: root.font
        color: AppTheme.current.text
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignLeft
        elide: Text.ElideRight
    }

    indicator: AppIcon {
        x: root.mirrored ? 8 : root.width - width - 8
        anchors.verticalCenter: parent.verticalCenter
        name: "expand_more"
        size: 20
        color: AppTheme.current.mutedText
    }

    background: Rectangle {
        radius: 8
        color: AppTheme.current.inputFill
        border.width: root.visualFocus ? 2 : 1
        border.color: root.visualFocus ? AppTheme.current.primary : AppTheme.current.outline
    }

    popup: Popup {
        y: root.height + 2
        width: Math.max(root.width, 160)
        padding: 4
        implicitHeight: contentItem.implicitHeight + 8

        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: root.popup.visible ? root.delegateModel : null
            currentIndex: root.highlightedIndex
        }

        background: Rectangle {
            radius: 8
            color: AppTheme.current.surface
            border.color: AppTheme.current.outline
        }
    }

    // The delegate reaches the box by its id; Qt 6.4's qmllint cannot tell that it is bound to it.
    // qmllint disable unqualified
    delegate: ItemDelegate {
        id: choice

        required property int index
        required property string modelData

        width: ListView.view ? ListView.view.width : 0
        highlighted: root.highlightedIndex === index
        text: modelData

        contentItem: Label {
            text: choice.text
            color: AppTheme.current.text
            font.pixelSize: 14
            font.weight: choice.index === root.currentIndex ? Font.Bold : Font.Normal
            horizontalAlignment: Text.AlignLeft
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            radius: 6
            color: choice.highlighted || choice.hovered ? AppTheme.current.recordHighlight : "transparent"
        }
    }
    // qmllint enable unqualified
}
