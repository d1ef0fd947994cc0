import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Marqen.App

// A figure tile of the narrow layouts, faintly washed and framed in its colour.
Rectangle {
    id: root

    required property string label
    required property string value
    property string iconName: ""
    property color tone: AppTheme.current.settled
    property bool large: false
    property string note: ""

    implicitHeight: content.implicitHeight + 2 * content.anchors.margins
    radius: 10
    color: Qt.rgba(tone.r, tone.g, tone.b, 0.035)
    border.width: 1
    border.color: Qt.rgba(tone.r, tone.g, tone.b, 0.16)
    Accessible.role: Accessible.StaticText
    Accessible.name: label + ": " + value + (note !== "" ? ", " + note : "")

    ColumnLayout {
        id: content

        anchors.fill: parent
        anchors.margins: root.large ? 14 : 10
        spacing: root.large ? 6 : 4

        RowLayout {
            Layout.fillWidth: true
            spacing: 6

            Label {
                horizontalAlignment: Text.AlignLeft
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                text: root.label
                color: DesignRules.mobileStatLabelColor(root.tone, AppTheme.current.overdue,
                                                        AppTheme.current.overdueLabel, AppTheme.current.secondary)
                font.pixelSize: root.large ? 13 : 12
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            AppIcon {
                Layout.alignment: Qt.AlignTop
                visible: root.iconName !== ""
                name: root.iconName
                size: root.large ? 22 : 18
                color: root.tone
            }
        }
        Label {
            horizontalAlignment: Text.AlignLeft
            Layout.fillWidth: true
            text: root.value
            color: DesignRules.mobileStatValueColor(root.tone, root.large, AppTheme.current.info,
                                                    AppTheme.current.strongValue)
            font.pixelSize: root.large ? 22 : 16
            font.weight: Font.Bold
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 10
            maximumLineCount: 1
            elide: Text.ElideRight
        }
        Label {
            horizontalAlignment: Text.AlignLeft
            Layout.fillWidth: true
            visible: root.note !== ""
            text: root.note
            color: AppTheme.current.secondary
            font.pixelSize: 11
            elide: Text.ElideRight
        }
    }
}
