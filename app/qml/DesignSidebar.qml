import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Marqen.App

// The sidebar of wider windows: the logo, six tab entries and the account menu, on a brand-green gradient.
Rectangle {
    id: root

    property int selectedTab: 0

    signal tabSelected(int tab)

    objectName: "designSidebar"
    implicitWidth: 72
    gradient: Gradient {
        GradientStop {
            position: 0
            color: "#00845B"
        }
        GradientStop {
            position: 1
            color: "#005C40"
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 16
        anchors.bottomMargin: 16
        spacing: 8

        Image {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 42
            Layout.preferredHeight: 42
            Layout.bottomMargin: 12
            source: "qrc:/assets/images/logo.png"
            sourceSize.width: 84
            sourceSize.height: 84
            fillMode: Image.PreserveAspectFit
        }

        // Delegates reach this file's ids; Qt 6.4's qmllint cannot tell that they are bound to it.
        // qmllint disable unqualified
        Repeater {
            model: ShellRules.sidebarEntries

            delegate: ToolButton {
                id: entry

                required property var modelData
                readonly property bool selected: modelData.tab === root.selectedTab

                objectName: "sidebar_" + modelData.icon
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 52
                implicitHeight: 48
                text: FrameTexts.t[modelData.textKey]
                display: AbstractButton.IconOnly
                icon.source: DesignRules.iconUrl(modelData.icon)
                icon.color: "white"
                icon.width: 24
                icon.height: 24
                Accessible.name: text
                Accessible.role: Accessible.PageTab
                Accessible.checkable: true
                Accessible.checked: selected
                ToolTip.visible: hovered || visualFocus
                ToolTip.delay: 400
                ToolTip.text: text
                onClicked: root.tabSelected(modelData.tab)

                background: Rectangle {
                    radius: 12
                    color: entry.selected ? Qt.rgba(1, 1, 1, 0.22)
                                          : entry.hovered ? Qt.rgba(1, 1, 1, 0.10) : "transparent"
                    border.width: entry.visualFocus ? 2 : 0
                    border.color: "white"

                    Behavior on color {
                        ColorAnimation {
                            duration: 200
                        }
                    }
                }
            }
        }
        // qmllint enable unqualified

        Item {
            Layout.fillHeight: true
        }

        AccountMenu {
            Layout.alignment: Qt.AlignHCenter
            darkBackground: true
        }
    }
}
