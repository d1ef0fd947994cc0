import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Marqen.App

// A titled group of tiles on the "More" page, three to a row.
ColumnLayout {
    id: root

    required property string title
    required property var tiles
    required property real tileWidth

    signal tileChosen(var tile)

    spacing: 8

    Label {
        text: root.title
        font.pixelSize: 16
        font.weight: Font.DemiBold
        color: AppTheme.current.text
    }

    Flow {
        // Three tiles a row, the row centred in the page.
        Layout.alignment: Qt.AlignHCenter
        Layout.preferredWidth: 3 * root.tileWidth + 2 * spacing
        spacing: 8

        // Delegates reach this file's ids; Qt 6.4's qmllint cannot tell that they are bound to it.
        // qmllint disable unqualified
        Repeater {
            model: root.tiles

            delegate: ItemDelegate {
                id: tile

                required property var modelData

                width: root.tileWidth
                height: 92
                text: FrameTexts.t[modelData.textKey]
                Accessible.name: text
                Accessible.role: Accessible.Button
                onClicked: root.tileChosen(modelData)

                background: Rectangle {
                    radius: 10
                    color: tile.hovered ? Qt.alpha(AppTheme.current.primary, 0.06) : AppTheme.current.surface
                    border.color: tile.visualFocus ? AppTheme.current.primary : AppTheme.current.outline
                    border.width: tile.visualFocus ? 2 : 1
                }

                contentItem: Column {
                    spacing: 6

                    Rectangle {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 40
                        height: 40
                        radius: 10
                        color: Qt.alpha(AppTheme.current.primary, 0.12)

                        AppIcon {
                            anchors.centerIn: parent
                            name: tile.modelData.icon
                            size: 22
                            color: AppTheme.current.primary
                        }
                    }
                    Label {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: tile.text
                        font.pixelSize: 13
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 9
                        color: AppTheme.current.text
                    }
                }
            }
        }
        // qmllint enable unqualified
    }
}
