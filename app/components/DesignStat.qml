import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Marqen.App

// A figure card of a DesignStats grid. A highlighted card is washed and framed in its accent colour.
Rectangle {
    id: root

    required property string label
    required property string value
    property string iconName: ""
    property color accent: AppTheme.current.settled
    property bool highlighted: false
    property bool narrowWindow: DesignRules.narrowWindow(Window.width)

    // Every card of a grid takes an equal share of the row.
    Layout.fillWidth: true
    Layout.preferredWidth: 0
    Layout.minimumWidth: 0
    Layout.alignment: Qt.AlignTop

    implicitHeight: content.implicitHeight + 2 * content.anchors.margins
    radius: AppTheme.current.cardRadius
    color: highlighted ? Qt.rgba(accent.r, accent.g, accent.b, 0.07) : AppTheme.current.surface
    border.width: 1
    border.color: highlighted ? accent : AppTheme.current.outline
    Accessible.role: Accessible.StaticText
    Accessible.name: label + ": " + value

    ColumnLayout {
        id: content

        anchors.fill: parent
        anchors.margins: root.narrowWindow ? 12 : 16
        spacing: root.narrowWindow ? 4 : 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            Label {
                horizontalAlignment: Text.AlignLeft
                Layout.fillWidth: true
                text: root.label
                color: AppTheme.current.secondary
                font.pixelSize: root.narrowWindow ? 12 : 14
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Rectangle {
                visible: root.iconName !== ""
                implicitWidth: root.narrowWindow ? 28 : 36
                implicitHeight: implicitWidth
                radius: 8
                color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.12)

                AppIcon {
                    anchors.centerIn: parent
                    name: root.iconName
                    size: root.narrowWindow ? 16 : 20
                    color: root.accent
                }
            }
        }
        Label {
            horizontalAlignment: Text.AlignLeft
            Layout.fillWidth: true
            text: root.value
            color: root.highlighted ? root.accent : AppTheme.current.text
            font.pixelSize: root.narrowWindow ? 20 : 26
            font.weight: Font.Bold
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 11
            maximumLineCount: 1
            elide: Text.ElideRight
        }
    }
}
