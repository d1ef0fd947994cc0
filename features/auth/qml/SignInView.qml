import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Marqen.App

// Where every user without a session lands: sign in, or create an account; or sign in from a phone.
Rectangle {
    id: root

    property string routeKey
    required property AuthController controller

    objectName: "signInView"
    color: AppTheme.current.background

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: Math.max(height, form.implicitHeight + 64)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: form
            width: Math.min(420, flick.width - 32)
            x: (flick.width - width) / 2
            y: Math.max(32, (flick.contentHeight - implicitHeight) / 2)
            spacing: 14

            Image {
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 72
                Layout.preferredHeight: 72
                source: "qrc:/assets/images/logo.png"
                sourceSize.width: 144
                sourceSize.height: 144
                fillMode: Image.PreserveAspectFit
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: FrameTexts.t.app_title
                font.pixelSize: 24
                font.weight: Font.Bold
                color: AppTheme.current.text
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                Layout.bottomMargin: 8
                text: LocaleService.texts.app_tagline
                font.pixelSize: 14
                color: AppTheme.current.mutedText
            }

            ModeSwitch {
                Layout.fillWidth: true
                signUp: root.controller.isSignUp
                onModeChosen: signUp => root.controller.isSignUp = signUp
            }

            AuthTextField {
                objectName: "businessNameField"
                Layout.fillWidth: true
                visible: root.controller.isSignUp
                label: FrameTexts.t.business_name
                text: root.controller.businessName
                onEdited: text => root.controller.businessName = text
                onAccepted: root.submit()
            }
            AuthTextField {
                objectName: "emailField"
                Layout.fillWidth: true
                label: FrameTexts.t.email
                text: root.controller.email
                leftToRight: true
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                onEdited: text => root.controller.email = text
                onAccepted: root.submit()
            }
            AuthTextField {
                objectName: "passwordField"
                Layout.fillWidth: true
                label: FrameTexts.t.password
                text: root.controller.password
                leftToRight: true
                echoMode: root.controller.obscurePassword ? TextInput.Password : TextInput.Normal
                trailingIcon: root.controller.obscurePassword ? "visibility" : "visibility_off"
                trailingText: root.controller.obscurePassword ? FrameTexts.t.show_password : FrameTexts.t.hide_password
                onTrailingClicked: root.controller.togglePasswordVisibility()
                onEdited: text => root.controller.password = text
                onAccepted: root.submit()
            }

            DesignAction {
                id: submitButton
                objectName: "submitButton"
                Layout.fillWidth: true
                Layout.topMargin: 6
                implicitHeight: 50
                primary: true
                enabled: !AuthService.isLoading
                // While the request runs the ring stands alone.
                label: AuthService.isLoading ? ""
                       : root.controller.isSignUp ? FrameTexts.t.create_account : FrameTexts.t.sign_in
                onClicked: root.submit()

                BusyIndicator {
                    anchors.centerIn: parent
                    width: 28
                    height: 28
                    running: AuthService.isLoading
                    visible: running
                }
            }

            DesignAction {
                objectName: "quickQrButton"
                Layout.fillWidth: true
                implicitHeight: 48
                label: FrameTexts.t.quick_qr
                iconName: "qr_code_2"
                onClicked: deviceDialog.open()
            }

            Label {
                objectName: "versionLine"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 8
                text: ShellRules.versionLine
                LayoutMirroring.enabled: false
                font.pixelSize: 12
                color: AppTheme.current.mutedText
            }
        }
    }

    function submit() {
        if (!AuthService.isLoading)
            root.controller.startSubmit();
    }

    AppDialog {
        id: deviceDialog
        objectName: "deviceLoginDialog"
        width: Math.min(520, root.width - 24)
        height: Math.min(700, root.height - 24)
        padding: 0
        // A fresh request each time it opens; closing stops polling.
        onClosed: codeScreen.active = false
        onAboutToShow: codeScreen.active = true

        Loader {
            id: codeScreen
            anchors.fill: parent
            active: false
            // The inline component reaches the dialog by its id; Qt 6.4's qmllint cannot tell that it is bound to it.
            // qmllint disable unqualified
            sourceComponent: DeviceLoginView {
                asDialog: true
                onCloseRequested: deviceDialog.close()
            }
            // qmllint enable unqualified
        }
    }
}
