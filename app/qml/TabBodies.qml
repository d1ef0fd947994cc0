import QtQuick
import Marqen.App

// The body of the selected tab.
Loader {
    id: root

    required property HomeShellController shell
    property bool showInstallments: false

    objectName: "tabBody"
    focus: true
    sourceComponent: root.shell.bodyIndex === 6 ? more
                   : root.shell.bodyIndex === 0 ? home
                   : root.shell.bodyIndex === 1 ? customers
                   : root.shell.bodyIndex === 2 ? invoices
                   : root.shell.bodyIndex === 3 ? payments
                   : root.shell.bodyIndex === 4 ? settings
                   : root.shell.bodyIndex === 5 ? products : placeholder

    // The inline components reach this loader by its id; Qt 6.4's qmllint cannot tell that they are bound to it.
    // qmllint disable unqualified
    Component {
        id: more
        MobileMoreView {
            shell: root.shell
        }
    }

    Component {
        id: settings
        SettingsView {}
    }

    Component {
        id: products
        ProductsView {}
    }

    Component {
        id: home
        HomeOverviewView {
            shell: root.shell
        }
    }

    Component {
        id: customers
        CustomersListView {
            shell: root.shell
        }
    }

    Component {
        id: invoices
        AllInvoicesView {
            showInstallments: root.showInstallments
        }
    }

    Component {
        id: payments
        AllPaymentsView {}
    }

    Component {
        id: placeholder
        TabPlaceholder {
            tab: root.shell.bodyIndex
        }
    }
    // qmllint enable unqualified
}
