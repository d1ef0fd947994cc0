import QtQuick
import QtQuick.Controls
import Marqen.App

// A tinted box with a label and an amount in large green figures.
Rectangle {
    id: root

    required property string label
    required property string amount

    implicitHeight: column.implicitHeight + 20
    radius: 10
    color: Qt.rgba(AppTheme.current.settled.r, AppTheme.current.settled.g, AppTheme.current.settled.b, 0.08)
    border.color: Qt.rgba(AppTheme.current.settled.r, AppTheme.current.settled.g, AppTheme.current.settled.b, 0.3)
    Accessible.role: Accessible.StaticText
    Accessible.name: label + ": " + amount

    Column {
        id: column

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.margins: 12
        spacing: 2

        Label {
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            text: root.label
            color: AppTheme.current.mutedText
            font.pixelSize: 12
            elide: Text.ElideRight
        }
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            text: root.amount
            color: AppTheme.current.settled
            font.pixelSize: 20
            font.weight: Font.Bold
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 12
        }
    }
}
