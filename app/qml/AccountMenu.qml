import QtQuick
import QtQuick.Controls
import Marqen.App

// The account button: who is signed in, the language, and signing out.
RoundButton {
    id: root

    // On the sidebar's green the avatar is drawn light.
    property bool darkBackground: false

    objectName: "accountMenuButton"
    implicitWidth: 44
    implicitHeight: 44
    padding: 0
    text: FrameTexts.t.account
    display: AbstractButton.IconOnly
    icon.source: DesignRules.iconUrl("person")
    icon.color: root.darkBackground ? "white" : AppTheme.current.primary
    icon.width: 24
    icon.height: 24
    Accessible.name: text
    Accessible.role: Accessible.ButtonMenu
    ToolTip.visible: hovered || visualFocus
    ToolTip.delay: 400
    ToolTip.text: text
    onClicked: menu.open()

    background: Rectangle {
        radius: width / 2
        color: root.darkBackground ? Qt.rgba(1, 1, 1, root.hovered ? 0.28 : 0.18)
                           : Qt.alpha(AppTheme.current.primary, root.hovered ? 0.18 : 0.10)
        border.width: root.visualFocus ? 2 : 0
        border.color: root.darkBackground ? "white" : AppTheme.current.primary
    }

    Menu {
        id: menu
        objectName: "accountMenu"
        // Beside the sidebar; under the button in the narrow header, towards the middle of the window.
        y: root.darkBackground ? root.height - height : root.height + 4
        x: root.darkBackground ? (root.mirrored ? -width - 8 : root.width + 8) : (root.mirrored ? 0 : root.width - width)

        background: Rectangle {
            implicitWidth: 240
            radius: 10
            color: AppTheme.current.surface
            border.color: AppTheme.current.outline
        }

        MenuItem {
            enabled: false
            implicitHeight: 64
            contentItem: Column {
                spacing: 2

                Label {
                    width: parent.width
                    text: SessionSummary.title
                    font.pixelSize: 14
                    font.weight: Font.Bold
                    color: AppTheme.current.text
                    elide: Text.ElideRight
                }
                Label {
                    width: parent.width
                    // An address reads left to right even in Arabic.
                    text: SessionSummary.menuEmail
                    LayoutMirroring.enabled: false
                    horizontalAlignment: LocaleService.isArabic ? Text.AlignRight : Text.AlignLeft
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: AppTheme.current.mutedText
                    elide: Text.ElideRight
                }
            }
        }
        MenuSeparator {}
        MenuItem {
            objectName: "switchLanguage"
            text: FrameTexts.t.switch_language
            icon.source: DesignRules.iconUrl("translate")
            Accessible.name: text
            onTriggered: LocaleService.toggleLocale()
        }
        MenuItem {
            objectName: "signOut"
            text: FrameTexts.t.sign_out
            icon.source: DesignRules.iconUrl("logout")
            Accessible.name: text
            onTriggered: CloseWarning.requestSignOut()
        }
    }
}
