import QtQuick
import QtQuick.Layouts
import Marqen.App

// The shell of windows 600 and wider: the sidebar at the reading-start edge and the tab body.
Item {
    id: root

    required property HomeShellController shell
    required property Component body

    objectName: "railShell"

    RowLayout {
        anchors.fill: parent
        spacing: 0

        DesignSidebar {
            Layout.fillHeight: true
            selectedTab: root.shell.selectedIndex
            onTabSelected: tab => root.shell.selectTab(tab)
        }

        Loader {
            Layout.fillWidth: true
            Layout.fillHeight: true
            focus: true
            sourceComponent: root.body
        }
    }
}
