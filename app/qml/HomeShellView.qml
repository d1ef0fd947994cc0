import QtQuick
import Marqen.App

// The home shell: one of seven tab bodies in the rail shell (600 and wider) or the mobile shell.
Item {
    id: root

    property string routeKey
    property int initialTab: 0
    // "/invoices" with "installments": the invoices body opens on its installments view.
    property bool showInstallments: false

    HomeShellController {
        id: shell
        objectName: "homeShell"
        Component.onCompleted: selectTab(root.initialTab)
    }

    Component {
        id: body
        TabBodies {
            shell: shell
            showInstallments: root.showInstallments
        }
    }

    Component {
        id: rail
        RailShell {
            shell: shell
            body: body
        }
    }

    ResponsiveLayout {
        anchors.fill: parent
        narrow: Component {
            MobileShell {
                shell: shell
                body: body
            }
        }
        medium: rail
        wide: rail
    }
}
