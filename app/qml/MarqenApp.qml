import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Marqen.App

// The program's window: the looks and language of the moment, and the navigation stack every screen lives in.
ApplicationWindow {
    id: root

    required property string initialRoute
    property var initialArgs: ({})

    width: 1280
    height: 800
    minimumWidth: 360
    minimumHeight: 560
    visible: true
    title: FrameTexts.t.app_title
    font.family: AppTheme.fontFamily
    font.pixelSize: 14
    color: AppTheme.current.background

    Material.theme: AppTheme.current.isDark ? Material.Dark : Material.Light
    Material.accent: AppTheme.current.primary
    Material.primary: AppTheme.current.primary
    Material.background: AppTheme.current.background
    Material.foreground: AppTheme.current.text

    LayoutMirroring.enabled: LocaleService.isArabic
    LayoutMirroring.childrenInherit: true

    StackView {
        id: stack
        objectName: "navigationStack"
        anchors.fill: parent
        focus: true
        // Under the recovery page nothing is shown, reached by the keyboard or read by a screen reader.
        visible: !LedgerRecovery.shown
    }

    Component {
        id: routeHost
        RouteHost {}
    }

    Connections {
        target: Navigator

        function onPageRequested(operation: int, key: string, screen: url, properties: var, fadeIn: bool,
                                 opaque: bool) {
            const page = {routeKey: key, screen: screen, screenProperties: properties, opaque: opaque};
            if (operation === Navigator.ReplaceAll) {
                stack.replace(null, routeHost, page, stack.depth > 0 ? StackView.ReplaceTransition : StackView.Immediate);
            } else {
                stack.push(routeHost, page, fadeIn ? StackView.Immediate : StackView.PushTransition);
            }
        }

        function onPopRequested() {
            stack.pop();
        }
    }

    // A damaged ledger: the owner chooses how to go on before anything else.
    RecoveryView {
        anchors.fill: parent
        visible: LedgerRecovery.shown
        onVisibleChanged: if (visible) forceActiveFocus()
    }

    // Changes not yet synced are told before the window closes or the account signs out.
    CloseWarningDialog {}

    onClosing: close => {
        if (!CloseWarning.requestClose())
            close.accepted = false;
    }

    Connections {
        target: CloseWarning

        function onCloseConfirmed() {
            root.close();
        }
    }

    AppToast {
        anchors.fill: parent
    }

    DocumentSaveDialogs {
        anchors.fill: parent
    }

    PrintDialog {}

    Component.onCompleted: Navigator.replaceAll(root.initialRoute, root.initialArgs)
}
