import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Marqen.App

// Over the whole window while a damaged ledger awaits the owner's choice: what happened, where the file was kept,
// and the three ways on. Every word and rule comes from LedgerRecovery.
Rectangle {
    id: root

    readonly property var t: LedgerRecovery.t

    objectName: "recoveryView"
    color: AppTheme.current.background

    // Nothing under the page is reachable while it stands.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: wheel => wheel.accepted = false
    }

    Flickable {
        id: flick

        anchors.fill: parent
        contentHeight: Math.max(height, page.implicitHeight + 2 * DesignRules.pageMargin(width))
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: page

            width: DesignRules.listWidth(flick.width - 2 * DesignRules.pageMargin(flick.width))
            x: (flick.width - width) / 2
            y: Math.max(DesignRules.pageMargin(flick.width), (flick.contentHeight - implicitHeight) / 2)
            spacing: 14

            AppIcon {
                Layout.alignment: Qt.AlignHCenter
                name: "warning"
                size: 48
                color: AppTheme.current.dueSoon
            }
            Label {
                objectName: "recoveryTitle"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: root.t.title
                font.pixelSize: 22
                font.weight: Font.Bold
                color: AppTheme.current.text
                wrapMode: Text.Wrap
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Label {
                objectName: "recoveryExplanation"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                text: LedgerRecovery.explanation
                font.pixelSize: 15
                color: AppTheme.current.text
                wrapMode: Text.Wrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Label {
                objectName: "recoveryKeptPath"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                text: LedgerRecovery.keptText
                font.pixelSize: 12
                color: AppTheme.current.mutedText
                wrapMode: Text.Wrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Label {
                objectName: "recoveryError"
                Layout.fillWidth: true
                visible: LedgerRecovery.errorText !== ""
                horizontalAlignment: Text.AlignLeft
                text: LedgerRecovery.errorText
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: AppTheme.current.error
                wrapMode: Text.Wrap
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }

            // The three ways on.
            ColumnLayout {
                Layout.fillWidth: true
                visible: LedgerRecovery.step === LedgerRecovery.Choose
                spacing: 12

                Label {
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    horizontalAlignment: Text.AlignLeft
                    text: root.t.ways
                    font.pixelSize: 16
                    font.weight: Font.Bold
                    color: AppTheme.current.text
                }
                RecoveryWay {
                    objectName: "recoverFromCloud"
                    Layout.fillWidth: true
                    iconName: "cloud_done"
                    title: root.t.cloud_title
                    detail: LedgerRecovery.cloudDetail
                    primary: true
                    onChosen: LedgerRecovery.restoreFromCloud()
                }
                RecoveryWay {
                    objectName: "recoverFromBackup"
                    Layout.fillWidth: true
                    iconName: "upload"
                    title: root.t.backup_title
                    detail: root.t.backup_detail
                    onChosen: backupDialog.open()
                }
                RecoveryWay {
                    objectName: "recoverEmpty"
                    Layout.fillWidth: true
                    iconName: "add"
                    title: root.t.empty_title
                    detail: root.t.empty_detail
                    onChosen: LedgerRecovery.startEmpty()
                }
            }

            // Signing in first, for the cloud copy.
            ColumnLayout {
                Layout.fillWidth: true
                visible: LedgerRecovery.step === LedgerRecovery.SignIn
                spacing: 12

                Label {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: root.t.sign_in_title
                    font.pixelSize: 16
                    font.weight: Font.Bold
                    color: AppTheme.current.text
                    wrapMode: Text.Wrap
                }
                AuthTextField {
                    id: email

                    objectName: "recoveryEmail"
                    Layout.fillWidth: true
                    label: root.t.email
                    leftToRight: true
                    inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                    onAccepted: password.forceActiveFocus()
                }
                AuthTextField {
                    id: password

                    objectName: "recoveryPassword"
                    Layout.fillWidth: true
                    label: root.t.password
                    leftToRight: true
                    echoMode: TextInput.Password
                    onAccepted: LedgerRecovery.signInAndRestore(email.text, password.text)
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12

                    DesignAction {
                        objectName: "recoverySignIn"
                        Layout.fillWidth: true
                        label: root.t.sign_in_restore
                        primary: true
                        onClicked: LedgerRecovery.signInAndRestore(email.text, password.text)
                    }
                    DesignAction {
                        objectName: "recoverySignInBack"
                        label: root.t.back
                        onClicked: LedgerRecovery.back()
                    }
                }
            }

            // The backup file's review before it is imported.
            ColumnLayout {
                Layout.fillWidth: true
                visible: LedgerRecovery.step === LedgerRecovery.Review
                spacing: 12

                Label {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: root.t.review_title
                    font.pixelSize: 16
                    font.weight: Font.Bold
                    color: AppTheme.current.text
                }
                Label {
                    objectName: "recoveryReview"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: LedgerRecovery.reviewText
                    font.pixelSize: 14
                    color: AppTheme.current.text
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12

                    DesignAction {
                        objectName: "recoveryImport"
                        Layout.fillWidth: true
                        label: root.t.import_confirm
                        primary: true
                        onClicked: LedgerRecovery.confirmImport()
                    }
                    DesignAction {
                        objectName: "recoveryReviewCancel"
                        label: root.t.cancel
                        onClicked: LedgerRecovery.back()
                    }
                }
            }

            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                visible: LedgerRecovery.busy
                spacing: 12

                BusyIndicator {
                    running: LedgerRecovery.busy
                    implicitWidth: 32
                    implicitHeight: 32
                }
                Label {
                    objectName: "recoveryBusy"
                    text: LedgerRecovery.busyText
                    font.pixelSize: 15
                    color: AppTheme.current.text
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }
    }

    FileDialog {
        id: backupDialog

        title: root.t.choose_file
        nameFilters: [root.t.backup_filter]
        onAccepted: LedgerRecovery.chooseBackup(selectedFile)
    }

    Connections {
        target: LedgerRecovery

        function onNavigate(route: string) {
            Navigator.replaceAll(route, {});
        }
    }
}
