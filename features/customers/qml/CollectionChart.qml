import QtQuick
import QtQuick.Controls
import Marqen.App

// Money collected per day: bars from the oldest day to today, left to right in either reading direction.
Item {
    id: root

    // Maps of amount, label and height (2 to 152).
    property var bars: []

    implicitHeight: 220
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true

    Row {
        id: barRow

        anchors.fill: parent
        spacing: 6

        // The delegates reach the chart by its id; Qt 6.4's qmllint cannot tell that they are bound to it.
        // qmllint disable unqualified
        Repeater {
            model: root.bars

            delegate: Item {
                id: slot

                required property var modelData

                width: (barRow.width - barRow.spacing * Math.max(root.bars.length - 1, 0)) / Math.max(root.bars.length, 1)
                height: barRow.height
                Accessible.role: Accessible.StaticText
                Accessible.name: modelData.label + " " + modelData.amount

                Label {
                    id: dayLabel

                    anchors.bottom: parent.bottom
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: slot.modelData.label
                    color: AppTheme.current.mutedText
                    font.pixelSize: 11
                }
                Rectangle {
                    id: bar

                    anchors.bottom: dayLabel.top
                    anchors.bottomMargin: 6
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(54, slot.width - 4)
                    height: slot.modelData.height
                    radius: 4
                    color: AppTheme.current.primary
                }
                Label {
                    anchors.bottom: bar.top
                    anchors.bottomMargin: 4
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: slot.width
                    horizontalAlignment: Text.AlignHCenter
                    text: slot.modelData.amount
                    color: AppTheme.current.text
                    font.pixelSize: 10
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 7
                    elide: Text.ElideRight
                }
            }
        }
        // qmllint enable unqualified
    }
}
