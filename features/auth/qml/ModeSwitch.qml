import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Marqen.App

// The two-way switch between signing in and creating an account.
Rectangle {
    id: root

    required property bool signUp

    signal modeChosen(bool signUp)

    implicitHeight: 46
    radius: 10
    color: AppTheme.current.inputFill
    border.color: AppTheme.current.outline

    RowLayout {
        anchors.fill: parent
        anchors.margins: 4
        spacing: 4

        // Delegates reach this file's ids; Qt 6.4's qmllint cannot tell that they are bound to it.
        // qmllint disable unqualified
        Repeater {
            model: [false, true]

            delegate: AbstractButton {
                id: segment

                required property bool modelData
                readonly property bool chosen: modelData === root.signUp

                objectName: modelData ? "signUpMode" : "signInMode"
                Layout.fillWidth: true
                Layout.fillHeight: true
                text: modelData ? FrameTexts.t.sign_up_tab : FrameTexts.t.sign_in_tab
                checkable: true
                checked: chosen
                Accessible.name: text
                Accessible.role: Accessible.RadioButton
                onClicked: root.modeChosen(modelData)

                background: Rectangle {
                    radius: 8
                    color: segment.chosen ? AppTheme.current.surface : "transparent"
                    border.width: segment.visualFocus ? 2 : (segment.chosen ? 1 : 0)
                    border.color: segment.visualFocus ? AppTheme.current.primary : AppTheme.current.outline
                }
                contentItem: Label {
                    text: segment.text
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.pixelSize: 14
                    font.weight: segment.chosen ? Font.Bold : Font.Normal
                    color: segment.chosen ? AppTheme.current.primary : AppTheme.current.mutedText
                }
            }
        }
        // qmllint enable unqualified
    }
}
