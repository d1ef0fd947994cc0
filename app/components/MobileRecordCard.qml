import QtQuick
import QtQuick.Controls
import Marqen.App

// A tappable record card of the narrow lists (lists stand them 7 apart). `text` is what a screen reader
// announces for the card; the content is drawn as given.
AbstractButton {
    id: root

    property bool highlighted: false
    default property alias content: contentColumn.data

    padding: 12
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    Accessible.role: Accessible.Button
    Accessible.name: text

    implicitWidth: contentColumn.implicitWidth + leftPadding + rightPadding
    implicitHeight: contentColumn.implicitHeight + topPadding + bottomPadding

    FillColumn {
        id: contentColumn

        x: root.leftPadding
        y: root.topPadding
        width: root.availableWidth
        spacing: 6
    }

    background: Rectangle {
        radius: 8
        color: root.highlighted ? AppTheme.current.recordHighlight : AppTheme.current.surface
        border.width: root.visualFocus ? 2 : 1
        border.color: root.visualFocus ? AppTheme.current.primary : AppTheme.current.outline

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: AppTheme.current.text
            opacity: root.down ? 0.08 : (root.hovered ? 0.04 : 0)
        }
    }

    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()
}
