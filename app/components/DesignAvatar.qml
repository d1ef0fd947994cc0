import QtQuick
import QtQuick.Controls
import Marqen.App

// A round avatar with the initials of a person's or shop's name.
Rectangle {
    id: root

    required property string name

    implicitWidth: 46
    implicitHeight: 46
    radius: 23
    color: AppTheme.current.avatarFill
    Accessible.ignored: true

    Label {
        anchors.centerIn: parent
        text: DesignRules.avatarInitials(root.name)
        color: AppTheme.current.avatarText
        font.pixelSize: 16
        font.weight: Font.Bold
    }
}
