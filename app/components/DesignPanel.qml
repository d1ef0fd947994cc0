import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Marqen.App

// A framed box: an optional title bar (title and trailing block) over its body.
Rectangle {
    id: root

    property string title: ""
    // A button or selector at the end of the title bar.
    property Component trailing: null
    property int padding: 16
    default property alias content: body.data

    readonly property bool titleInline: DesignRules.panelTitleInline(width)

    implicitHeight: layout.implicitHeight
    radius: AppTheme.current.cardRadius
    color: AppTheme.current.surface
    border.width: 1
    border.color: AppTheme.current.outline

    ColumnLayout {
        id: layout

        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 0

        GridLayout {
            Layout.fillWidth: true
            Layout.margins: root.padding
            Layout.bottomMargin: 12
            Layout.topMargin: 12
            visible: root.title !== ""
            columns: root.titleInline ? 2 : 1
            columnSpacing: 12
            rowSpacing: 8

            Label {
                horizontalAlignment: Text.AlignLeft
                Layout.fillWidth: true
                text: root.title
                color: AppTheme.current.text
                font.pixelSize: 16
                font.weight: Font.Bold
                wrapMode: Text.Wrap
                Accessible.role: Accessible.Heading
            }
            // Under a narrow title the trailing block scrolls sideways rather than being squeezed.
            Flickable {
                Layout.fillWidth: !root.titleInline
                Layout.preferredWidth: trailingLoader.implicitWidth
                Layout.preferredHeight: trailingLoader.implicitHeight
                visible: root.trailing !== null
                contentWidth: trailingLoader.implicitWidth
                contentHeight: trailingLoader.implicitHeight
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                clip: !root.titleInline

                Loader {
                    id: trailingLoader

                    sourceComponent: root.trailing
                }
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            visible: root.title !== ""
            color: AppTheme.current.outline
        }
        FillColumn {
            id: body

            Layout.fillWidth: true
            Layout.margins: root.padding
        }
    }
}
