import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Marqen.App

// The narrow shell: the brand header, the tab body and the bottom bar.
Item {
    id: root

    required property HomeShellController shell
    required property Component body

    objectName: "mobileShell"

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        MobileBrandHeader {
            Layout.fillWidth: true
        }

        Loader {
            Layout.fillWidth: true
            Layout.fillHeight: true
            focus: true
            sourceComponent: root.body
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: AppTheme.current.outline
        }

        Rectangle {
            objectName: "bottomBar"
            Layout.fillWidth: true
            Layout.preferredHeight: 72
            color: AppTheme.current.surface

            RowLayout {
                id: items

                readonly property real itemWidth: (width - 2 * spacing) / 3

                anchors.fill: parent
                anchors.margins: 6
                spacing: 6

                BottomBarItem {
                    objectName: "bottomInvoices"
                    Layout.preferredWidth: items.itemWidth
                    Layout.fillHeight: true
                    text: FrameTexts.t.bar_my_invoices
                    iconName: "receipt_long"
                    highlighted: root.shell.bottomHighlight === ShellRules.Invoices
                    onClicked: root.shell.selectTab(ShellRules.InvoicesTab)
                }

                ItemDelegate {
                    id: addInvoice
                    objectName: "bottomAddInvoice"
                    Layout.preferredWidth: items.itemWidth
                    Layout.fillHeight: true
                    text: FrameTexts.t.bar_add_invoice
                    Accessible.name: text
                    Accessible.role: Accessible.Button
                    onClicked: Navigator.push("/invoices/create")
                    background: Item {}

                    contentItem: Column {
                        spacing: 2

                        Rectangle {
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 40
                            height: 32
                            radius: 10
                            color: AppTheme.current.primary

                            AppIcon {
                                anchors.centerIn: parent
                                name: "add"
                                size: 24
                                color: AppTheme.current.onPrimary
                            }
                        }
                        Label {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: addInvoice.text
                            font.pixelSize: 12
                            font.weight: Font.DemiBold
                            color: AppTheme.current.text
                            elide: Text.ElideRight
                        }
                    }
                }

                BottomBarItem {
                    objectName: "bottomMore"
                    Layout.preferredWidth: items.itemWidth
                    Layout.fillHeight: true
                    text: FrameTexts.t.tab_more
                    iconName: "grid_view"
                    highlighted: root.shell.bottomHighlight === ShellRules.More
                    onClicked: root.shell.selectTab(ShellRules.MoreTab)
                }
            }
        }
    }
}
