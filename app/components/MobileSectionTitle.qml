import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Marqen.App

// A bold section title, with "عرض الكل ‹" when there is more to show.
RowLayout {
    id: root

    required property string title
    property bool canShowAll: false

    signal showAll

    spacing: 8

    Label {
        horizontalAlignment: Text.AlignLeft
        Layout.fillWidth: true
        text: root.title
        color: AppTheme.current.text
        font.pixelSize: 16
        font.weight: Font.Bold
        elide: Text.ElideRight
        Accessible.role: Accessible.Heading
    }
    DesignTextButton {
        visible: root.canShowAll
        label: FrameTexts.t.show_all
        onClicked: root.showAll()
    }
}
