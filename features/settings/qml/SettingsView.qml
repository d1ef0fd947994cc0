import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Marqen.App

// Tab 4 and "/settings": the business profile, printing, backup and sync, and the app's preferences.
Item {
    id: root

    readonly property SettingsSession session: settingsSession
    readonly property var t: root.session.t
    readonly property SettingsController controller: root.session.controller
    readonly property BackupController backup: root.session.backup
    readonly property int margin: root.session.outerMargin(Window.width)
    readonly property real available: Math.max(0, width - 2 * margin)
    readonly property bool twoColumns: root.session.twoColumns(available)
    readonly property real columnWidth: twoColumns ? (available - gap) / 2 : available
    readonly property int gap: 20
    readonly property bool rtl: LayoutMirroring.enabled

    objectName: "settingsView"

    SettingsSession {
        id: settingsSession
    }

    Connections {
        target: root.controller
        function onPreviewReady() {
            previewDialog.open();
        }
    }

    PdfPreviewDialog {
        id: previewDialog

        objectName: "settingsPreview"
        title: root.t.preview_title
        closeText: root.t.close
        printText: root.t.print
        shareText: root.t.share
        pdf: root.controller.previewBytes
        onPrintRequested: root.controller.testPrint()
        onShareRequested: root.controller.shareTest()
    }

    Connections {
        target: root.backup
        function onReviewRequested(title: string, text: string) {
            reviewDialog.title = title;
            reviewDialog.reviewText = text;
            reviewDialog.open();
        }
    }

    Flickable {
        id: flick

        anchors.fill: parent
        contentWidth: width
        contentHeight: page.implicitHeight + 2 * root.margin
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: page

            x: root.margin
            y: root.margin
            width: root.available
            spacing: 20

            DesignHeader {
                Layout.fillWidth: true
                title: root.t.title
                subtitle: root.t.subtitle

                DesignAction {
                    objectName: "saveSettings"
                    label: root.controller.saving ? root.t.saving : root.t.save
                    iconName: "check"
                    primary: true
                    enabled: !root.controller.saving
                    onClicked: root.controller.save()
                }
            }

            DesignPanel {
                objectName: "accountPanel"
                Layout.fillWidth: true

                Flow {
                    width: parent.width
                    spacing: 12

                    Row {
                        spacing: 12

                        AppIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "account_circle"
                            size: 28
                            color: AppTheme.current.primaryText
                        }
                        Label {
                            objectName: "accountLabel"
                            anchors.verticalCenter: parent.verticalCenter
                            text: root.session.accountLabel
                            color: AppTheme.current.text
                            font.pixelSize: 15
                            font.weight: Font.Bold
                        }
                    }
                    DesignPill {
                        label: root.t.saved_locally
                        tone: AppTheme.current.settled
                    }
                }
            }

            // The four panels, placed by hand: two columns keep each column's own heights.
            Item {
                id: panels

                Layout.fillWidth: true
                implicitHeight: root.twoColumns
                                ? Math.max(businessPanel.height + printingPanel.height,
                                           backupPanel.height + preferencesPanel.height) + root.gap
                                : businessPanel.height + printingPanel.height + backupPanel.height
                                  + preferencesPanel.height + 3 * root.gap

                readonly property real startX: root.rtl ? width - root.columnWidth : 0
                readonly property real endX: root.rtl ? 0 : width - root.columnWidth

                DesignPanel {
                    id: businessPanel

                    objectName: "businessPanel"
                    title: root.t.business_panel
                    width: root.columnWidth
                    height: implicitHeight
                    x: panels.startX
                    y: root.twoColumns ? 0 : backupPanel.height + root.gap

                    ColumnLayout {
                        width: parent.width
                        spacing: 16

                        RowLayout {
                            spacing: 16

                            Rectangle {
                                implicitWidth: 80
                                implicitHeight: 80
                                radius: 12
                                color: AppTheme.current.inputFill
                                border.color: AppTheme.current.outline
                                clip: true

                                Image {
                                    objectName: "logoPreview"
                                    anchors.fill: parent
                                    anchors.margins: 4
                                    fillMode: Image.PreserveAspectFit
                                    smooth: true
                                    source: root.controller.logo !== ""
                                            ? "data:image/png;base64," + root.controller.logo
                                            : "qrc:/assets/images/logo.png"
                                }
                            }
                            DesignAction {
                                objectName: "pickLogo"
                                label: root.t.change_logo
                                iconName: "upload"
                                onClicked: logoDialog.open()
                            }
                        }
                        FormColumns {
                            Layout.fillWidth: true

                            AuthTextField {
                                objectName: "businessName"
                                label: root.t.business_name
                                text: root.controller.businessName
                                onEdited: value => root.controller.businessName = value
                            }
                            AuthTextField {
                                objectName: "businessPhone"
                                label: root.t.phone
                                leftToRight: true
                                inputMethodHints: Qt.ImhDialableCharactersOnly
                                text: root.controller.phone
                                onEdited: value => root.controller.phone = value
                            }
                        }
                        AuthTextField {
                            objectName: "businessAddress"
                            Layout.fillWidth: true
                            label: root.t.address
                            text: root.controller.address
                            onEdited: value => root.controller.address = value
                        }
                        Label {
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignLeft
                            text: root.t.business_note
                            color: AppTheme.current.secondary
                            font.pixelSize: 13
                            wrapMode: Text.Wrap
                        }
                    }
                }

                DesignPanel {
                    id: printingPanel

                    objectName: "printingPanel"
                    title: root.t.printing_panel
                    width: root.columnWidth
                    height: implicitHeight
                    x: panels.startX
                    y: businessPanel.y + businessPanel.height + root.gap

                    ColumnLayout {
                        width: parent.width
                        spacing: 8

                        SettingRow {
                            Layout.fillWidth: true
                            session: root.session
                            label: root.t.default_printer

                            ComboBox {
                                id: printerChoice

                                objectName: "printerChoice"
                                Layout.fillWidth: true
                                Layout.preferredWidth: 240
                                implicitHeight: 42
                                model: root.controller.printers
                                textRole: "name"
                                valueRole: "id"
                                currentIndex: root.controller.printerIndex
                                displayText: currentIndex < 0 ? root.t.system_printer : currentText
                                Accessible.name: root.t.default_printer
                                onActivated: index => root.controller.printer = valueAt(index)

                                contentItem: Label {
                                    leftPadding: 12
                                    rightPadding: 36
                                    text: printerChoice.displayText
                                    color: printerChoice.currentIndex < 0 ? AppTheme.current.secondary
                                                                          : AppTheme.current.text
                                    font.pixelSize: 14
                                    horizontalAlignment: Text.AlignLeft
                                    verticalAlignment: Text.AlignVCenter
                                    elide: Text.ElideRight
                                }
                                indicator: AppIcon {
                                    x: printerChoice.mirrored ? 8 : printerChoice.width - width - 8
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: "expand_more"
                                    size: 20
                                    color: AppTheme.current.text
                                }
                                background: Rectangle {
                                    radius: 8
                                    color: AppTheme.current.inputFill
                                    border.width: printerChoice.activeFocus ? 1.5 : 1
                                    border.color: printerChoice.activeFocus ? AppTheme.current.primary
                                                                            : AppTheme.current.outline
                                }
                            }
                        }
                        SettingRow {
                            Layout.fillWidth: true
                            session: root.session
                            label: root.t.paper_size

                            SettingsSegments {
                                objectName: "paperChoice"
                                groupName: root.t.paper_size
                                current: root.controller.paper
                                options: [{label: root.t.paper_80, value: "80"},
                                          {label: root.t.paper_58, value: "58"},
                                          {label: root.t.paper_a4, value: "A4"}]
                                onChosen: value => root.controller.paper = value
                            }
                        }
                        SettingRow {
                            Layout.fillWidth: true
                            session: root.session
                            label: root.t.document_language

                            SettingsSegments {
                                objectName: "documentLanguageChoice"
                                groupName: root.t.document_language
                                current: root.controller.documentLanguage
                                options: [{label: root.t.documents_arabic, value: "ar"},
                                          {label: root.t.documents_english, value: "en"}]
                                onChosen: value => root.controller.documentLanguage = value
                            }
                        }
                        SettingRow {
                            Layout.fillWidth: true
                            session: root.session
                            label: root.t.show_logo

                            Switch {
                                id: showLogoSwitch

                                objectName: "showLogo"
                                padding: 0
                                implicitWidth: 44
                                implicitHeight: 32
                                checked: root.controller.showLogo
                                Accessible.name: root.t.show_logo
                                onToggled: root.controller.showLogo = checked

                                indicator: Rectangle {
                                    implicitWidth: 44
                                    implicitHeight: 24
                                    x: 0
                                    anchors.verticalCenter: parent.verticalCenter
                                    radius: 12
                                    color: showLogoSwitch.checked ? AppTheme.current.primary : AppTheme.current.inputFill
                                    border.color: showLogoSwitch.checked ? AppTheme.current.primary : AppTheme.current.outline

                                    Rectangle {
                                        width: 18
                                        height: 18
                                        radius: 9
                                        anchors.verticalCenter: parent.verticalCenter
                                        x: showLogoSwitch.checked !== showLogoSwitch.mirrored ? parent.width - width - 3 : 3
                                        color: showLogoSwitch.checked ? AppTheme.current.onPrimary : AppTheme.current.secondary
                                    }
                                }
                                contentItem: Item {}
                            }
                        }
                        Flow {
                            Layout.fillWidth: true
                            Layout.topMargin: 8
                            spacing: 12

                            DesignAction {
                                objectName: "testPrint"
                                label: root.t.test_print
                                iconName: "print"
                                onClicked: root.controller.testPrint()
                            }
                            DesignAction {
                                objectName: "previewInvoice"
                                label: root.t.preview
                                iconName: "picture_as_pdf"
                                onClicked: root.controller.previewDocument()
                            }
                        }
                    }
                }

                DesignPanel {
                    id: backupPanel

                    objectName: "backupPanel"
                    title: root.t.backup_panel
                    width: root.columnWidth
                    height: implicitHeight
                    x: root.twoColumns ? panels.endX : panels.startX
                    y: 0

                    ColumnLayout {
                        width: parent.width
                        spacing: 10

                        Flow {
                            Layout.fillWidth: true
                            spacing: 12

                            DesignPill {
                                objectName: "connectionTag"
                                label: root.session.sync.connectionTag
                                tone: root.session.sync.online ? AppTheme.current.settled : AppTheme.current.dueSoon
                            }
                            Label {
                                text: root.session.sync.pendingText
                                color: AppTheme.current.text
                                font.pixelSize: 13
                            }
                        }
                        Label {
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignLeft
                            text: root.session.sync.lastSyncText
                            color: AppTheme.current.text
                            font.pixelSize: 13
                            wrapMode: Text.Wrap
                        }
                        Label {
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignLeft
                            text: root.t.sync_text
                            color: AppTheme.current.secondary
                            font.pixelSize: 13
                            wrapMode: Text.Wrap
                        }
                        Label {
                            objectName: "syncError"
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignLeft
                            visible: root.session.sync.errorText !== ""
                            text: root.session.sync.errorText
                            color: AppTheme.current.error
                            font.pixelSize: 13
                            wrapMode: Text.Wrap
                        }
                        Rectangle {
                            objectName: "conflictsNotice"
                            Layout.fillWidth: true
                            visible: root.session.sync.showConflicts
                            implicitHeight: conflictsRow.implicitHeight + 20
                            radius: 8
                            color: Qt.rgba(AppTheme.current.dueSoon.r, AppTheme.current.dueSoon.g,
                                           AppTheme.current.dueSoon.b, 0.10)
                            border.color: AppTheme.current.dueSoon

                            GridLayout {
                                id: conflictsRow

                                x: 10
                                y: 10
                                width: parent.width - 20
                                columns: root.session.rowSideBySide(width) ? 2 : 1
                                columnSpacing: 12
                                rowSpacing: 8

                                Label {
                                    Layout.fillWidth: true
                                    horizontalAlignment: Text.AlignLeft
                                    text: root.t.conflicts_notice
                                    color: AppTheme.current.text
                                    font.pixelSize: 13
                                    wrapMode: Text.Wrap
                                }
                                DesignAction {
                                    objectName: "reviewConflicts"
                                    label: root.t.review_conflicts
                                    iconName: "sync_problem"
                                    onClicked: conflictsPage.open()
                                }
                            }
                        }
                        SettingRow {
                            Layout.fillWidth: true
                            session: root.session
                            label: root.t.daily_backup
                            detail: root.t.daily_backup_text

                            ColumnLayout {
                                spacing: 2
                                visible: root.session.sync.lastBackupText !== "" || root.session.sync.backupStatus !== ""
                                         || root.session.sync.verifiedText !== ""

                                Label {
                                    visible: root.session.sync.lastBackupText !== ""
                                    text: root.session.sync.lastBackupText
                                    color: AppTheme.current.text
                                    font.pixelSize: 13
                                }
                                Label {
                                    visible: root.session.sync.backupStatus !== ""
                                    text: root.session.sync.backupStatus
                                    color: AppTheme.current.secondary
                                    font.pixelSize: 13
                                    wrapMode: Text.Wrap
                                }
                                Label {
                                    objectName: "backupVerified"
                                    Layout.fillWidth: true
                                    visible: root.session.sync.verifiedText !== ""
                                    text: root.session.sync.verifiedText
                                    color: root.session.sync.verifyFailed ? AppTheme.current.error : AppTheme.current.text
                                    font.pixelSize: 13
                                    wrapMode: Text.Wrap
                                    Accessible.role: Accessible.StaticText
                                    Accessible.name: text
                                }
                            }
                        }
                        DesignAction {
                            objectName: "syncNow"
                            Layout.fillWidth: true
                            label: root.session.sync.syncButtonText
                            iconName: "sync"
                            primary: true
                            enabled: root.session.sync.syncEnabled
                            onClicked: root.session.syncNow()
                        }
                        Flow {
                            Layout.fillWidth: true
                            spacing: 12

                            DesignAction {
                                objectName: "exportBackup"
                                label: root.t.export
                                iconName: "download"
                                enabled: root.backup !== null && !root.backup.busy
                                onClicked: root.backup.exportBackup()
                            }
                            DesignAction {
                                objectName: "importBackup"
                                label: root.t.import
                                iconName: "upload"
                                enabled: root.backup !== null && !root.backup.busy
                                onClicked: importDialog.open()
                            }
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            visible: root.backup !== null && root.backup.busy
                            spacing: 8

                            BusyIndicator {
                                implicitWidth: 24
                                implicitHeight: 24
                                running: parent.visible
                            }
                            Label {
                                Layout.fillWidth: true
                                horizontalAlignment: Text.AlignLeft
                                visible: root.backup !== null && root.backup.photosTotal > 0
                                text: root.backup !== null
                                      ? root.t.photos_progress + root.backup.photosConverted + " / " + root.backup.photosTotal
                                      : ""
                                color: AppTheme.current.secondary
                                font.pixelSize: 13
                            }
                        }
                    }
                }

                DesignPanel {
                    id: preferencesPanel

                    objectName: "preferencesPanel"
                    title: root.t.preferences_panel
                    width: root.columnWidth
                    height: implicitHeight
                    x: root.twoColumns ? panels.endX : panels.startX
                    y: root.twoColumns ? backupPanel.height + root.gap
                                       : printingPanel.y + printingPanel.height + root.gap

                    ColumnLayout {
                        width: parent.width
                        spacing: 8

                        SettingRow {
                            Layout.fillWidth: true
                            visible: root.session.hasTheme
                            session: root.session
                            label: root.t.appearance

                            SettingsSegments {
                                objectName: "themeChoice"
                                groupName: root.t.appearance
                                current: root.session.themeMode
                                options: [{label: root.t.light, value: "light"},
                                          {label: root.t.dark, value: "dark"},
                                          {label: root.t.system, value: "system"}]
                                onChosen: value => {
                                    if (value === "light")
                                        root.controller.onThemeLightTapped();
                                    else if (value === "dark")
                                        root.controller.onThemeDarkTapped();
                                    else
                                        root.controller.onThemeSystemTapped();
                                }
                            }
                        }
                        SettingRow {
                            Layout.fillWidth: true
                            session: root.session
                            label: root.t.app_lock

                            Label {
                                text: root.t.not_enabled_m
                                color: AppTheme.current.secondary
                                font.pixelSize: 14
                            }
                        }
                        SettingRow {
                            Layout.fillWidth: true
                            session: root.session
                            label: root.t.installment_alerts

                            Label {
                                text: root.t.not_enabled_f
                                color: AppTheme.current.secondary
                                font.pixelSize: 14
                            }
                        }
                        DesignAction {
                            objectName: "openAdmin"
                            visible: root.session.isAdmin
                            label: root.t.admin
                            iconName: "settings"
                            onClicked: root.session.openAdmin()
                        }
                        SettingRow {
                            Layout.fillWidth: true
                            session: root.session
                            label: root.t.link_browser

                            DesignAction {
                                objectName: "openDeviceApproval"
                                label: root.t.scan_qr
                                iconName: "qr_code_2"
                                onClicked: approvalDialog.open()
                            }
                        }
                        SettingRow {
                            Layout.fillWidth: true
                            session: root.session
                            label: root.t.language

                            DesignAction {
                                objectName: "toggleLanguage"
                                label: root.controller.localeLabel
                                iconName: "translate"
                                onClicked: root.controller.onLanguageToggled()
                            }
                        }
                        SettingRow {
                            Layout.fillWidth: true
                            session: root.session
                            label: root.t.version
                            divider: false

                            DesignAction {
                                objectName: "accountButton"
                                label: root.session.signedIn ? root.t.sign_out : root.t.sign_in
                                iconName: root.session.signedIn ? "logout" : "account_circle"
                                onClicked: root.session.signedIn ? CloseWarning.requestSignOut() : root.session.openSignIn()
                            }
                        }
                    }
                }
            }

            ReminderTemplatePanel {
                Layout.fillWidth: true
            }
        }
    }

    FileDialog {
        id: logoDialog

        title: root.t.change_logo
        nameFilters: [root.t.logo_filter]
        onAccepted: root.controller.pickLogo(root.session.localFile(selectedFile))
    }

    FileDialog {
        id: importDialog

        title: root.t.import
        nameFilters: [root.t.import_filter]
        // While one import runs, further presses are ignored (the controller refuses them too).
        onAccepted: root.backup.importFile(root.session.localFile(selectedFile))
    }

    AppDialog {
        id: reviewDialog

        property string reviewText: ""

        objectName: "importReviewDialog"
        width: Math.min(520, root.width - 24)
        padding: 20

        Label {
            width: reviewDialog.availableWidth
            horizontalAlignment: Text.AlignLeft
            text: reviewDialog.reviewText
            color: AppTheme.current.text
            font.pixelSize: 14
            wrapMode: Text.Wrap
        }

        footer: RowLayout {
            spacing: 12

            Item {
                Layout.fillWidth: true
            }
            DesignAction {
                objectName: "cancelImport"
                Layout.bottomMargin: 16
                label: root.t.import_cancel
                onClicked: {
                    reviewDialog.close();
                    root.backup.cancelImport();
                }
            }
            DesignAction {
                objectName: "confirmImport"
                Layout.bottomMargin: 16
                Layout.rightMargin: 16
                Layout.leftMargin: 16
                label: root.t.import_confirm
                primary: true
                onClicked: {
                    reviewDialog.close();
                    root.backup.confirmImport();
                }
            }
        }
        onRejected: root.backup.cancelImport()
    }

    AppDialog {
        id: approvalDialog

        objectName: "deviceApprovalDialog"
        width: Math.min(520, root.width - 24)
        height: Math.min(640, root.height - 24)
        padding: 0
        onAboutToShow: approval.active = true
        onClosed: approval.active = false

        Loader {
            id: approval

            anchors.fill: parent
            active: false
            // qmllint disable unqualified
            sourceComponent: DeviceApprovalView {
                onCloseRequested: approvalDialog.close()
            }
            // qmllint enable unqualified
        }
    }

    Popup {
        id: conflictsPage

        objectName: "conflictsPopup"
        parent: Overlay.overlay
        x: 0
        y: 0
        width: parent ? parent.width : root.width
        height: parent ? parent.height : root.height
        padding: 0
        modal: true
        focus: true
        closePolicy: Popup.CloseOnEscape
        onAboutToShow: conflictsLoader.active = true
        onClosed: conflictsLoader.active = false

        background: Rectangle {
            color: AppTheme.current.background
        }

        Loader {
            id: conflictsLoader

            anchors.fill: parent
            active: false
            // qmllint disable unqualified
            sourceComponent: ConflictsPage {
                onBackRequested: conflictsPage.close()
            }
            // qmllint enable unqualified
        }
    }
}
