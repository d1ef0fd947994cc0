import QtQuick
import QtQuick.Controls
import Marqen.App

// A status label: its text in the given colour on a faint wash of it.
Rectangle {
    id: root

    required property string label
    property color tone: AppTheme.current.secondary

    implicitWidth: text.implicitWidth + 20
    implicitHeight: text.implicitHeight + 4
    radius: height / 2
    color: Qt.rgba(tone.r, tone.g, tone.b, 0.10)
    Accessible.role: Accessible.StaticText
    Accessible.name: label

    Label {
        id: text

        anchors.centerIn: parent
        text: root.label
        color: root.tone
        font.pixelSize: 12
        font.weight: Font.Bold
    }
}
