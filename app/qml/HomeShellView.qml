import QtQuick
import Marqen.App

// The home shell: one of seven tab bodies in the rail shell (600 and wider) or the mobile shell.
Item {
    id: root

    property string routeKey
    property int initialTab: 0
    // "/invoices" with "installments": the invoices body opens on its installments view.
    property bool showInstallments: false

    objectName: "homeShellView"

    HomeShellController {
        id: shellState
        objectName: "homeShell"
        Component.onCompleted: selectTab(root.initialTab)
    }

    // The inline components reach this page's ids; Qt 6.4's qmllint cannot tell that they are bound to it.
    // qmllint disable unqualified
    Component {
        id: tabBody
        TabBodies {
            shell: shellState
            showInstallments: root.showInstallments
        }
    }

    Component {
        id: rail
        RailShell {
            shell: shellState
            body: tabBody
        }
    }

    ResponsiveLayout {
        anchors.fill: parent
        narrow: Component {
            MobileShell {
                shell: shellState
                body: tabBody
            }
        }
        medium: rail
        wide: rail
    }
    // qmllint enable unqualified
}
