import QtQuick
import Marqen.App

// The body of the selected tab.
Loader {
    id: root

    required property HomeShellController shell
    property bool showInstallments: false

    objectName: "tabBody"
    focus: true
    sourceComponent: root.shell.bodyIndex === ShellRules.MoreTab ? more
                   : root.shell.bodyIndex === ShellRules.HomeTab ? home
                   : root.shell.bodyIndex === ShellRules.CustomersTab ? customers
                   : root.shell.bodyIndex === ShellRules.InvoicesTab ? invoices
                   : root.shell.bodyIndex === ShellRules.PaymentsTab ? payments
                   : root.shell.bodyIndex === ShellRules.SettingsTab ? settings
                   : root.shell.bodyIndex === ShellRules.ProductsTab ? products : placeholder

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
