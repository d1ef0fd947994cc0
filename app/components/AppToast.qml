import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Marqen.App

// The window's floating notices: every notice of NoticeService, stacked above the bottom edge, newest last,
// each for its own duration (a tap dismisses it sooner). At most three stand at once; older ones give way.
// Place it over the whole window (anchors.fill: parent); it catches no input outside the notices.
Item {
    id: root

    // Room left free under the notices (e.g. a bottom bar).
    property real bottomMargin: 24
    readonly property int maximumShown: 3

    z: 1000

    QtObject {
        id: priv

        property int nextId: 0

        function add(kind: int, title: string, message: string, durationMs: int) {
            notices.append({ noticeId: priv.nextId++, kind: kind, title: title, message: message,
                             durationMs: durationMs });
            while (notices.count > root.maximumShown)
                notices.remove(0);
        }
        function dismiss(noticeId: int) {
            for (let i = 0; i < notices.count; ++i) {
                if (notices.get(i).noticeId === noticeId) {
                    notices.remove(i);
                    return;
                }
            }
        }
    }

    ListModel {
        id: notices
    }

    Connections {
        target: NoticeService
        function onNoticeShown(kind, title, message, durationMs) {
            priv.add(kind, title, message, durationMs);
        }
    }

    Column {
        objectName: "toastStack"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: root.bottomMargin
        width: Math.min(420, root.width - 32)
        spacing: 8

        // Delegates reach the block by its id; Qt 6.4's qmllint cannot tell that they are bound to it.
        // qmllint disable unqualified
        Repeater {
            model: notices

            Rectangle {
                id: toast

                required property int noticeId
                required property int kind
                required property string title
                required property string message
                required property int durationMs

                readonly property color background: kind === NoticeService.Success
                                                    ? AppTheme.current.toastSuccess
                                                    : kind === NoticeService.Error ? AppTheme.current.toastError
                                                                                   : AppTheme.current.toastInfo

                objectName: "toast"
                width: parent.width
                implicitHeight: row.implicitHeight + 24
                radius: 10
                color: background
                Accessible.role: Accessible.AlertMessage
                Accessible.name: title + ": " + message

                RowLayout {
                    id: row

                    anchors.fill: parent
                    anchors.margins: 12
                    anchors.leftMargin: 16
                    anchors.rightMargin: 16
                    spacing: 12

                    AppIcon {
                        Layout.alignment: Qt.AlignTop
                        name: toast.kind === NoticeService.Success ? "check_circle"
                                                                   : toast.kind === NoticeService.Error ? "error" : "info"
                        size: 24
                        color: AppTheme.current.onToast
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0

                        Label {
                            objectName: "toastTitle"
                            horizontalAlignment: Text.AlignLeft
                            Layout.fillWidth: true
                            text: toast.title
                            color: AppTheme.current.onToast
                            font.pixelSize: 15
                            font.weight: Font.Bold
                            wrapMode: Text.Wrap
                        }
                        Label {
                            objectName: "toastMessage"
                            horizontalAlignment: Text.AlignLeft
                            Layout.fillWidth: true
                            visible: toast.message !== ""
                            text: toast.message
                            color: AppTheme.current.onToast
                            opacity: 0.88
                            font.pixelSize: 13
                            wrapMode: Text.Wrap
                            maximumLineCount: 3
                            elide: Text.ElideRight
                        }
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: priv.dismiss(toast.noticeId)
                }
                Timer {
                    running: true
                    interval: toast.durationMs
                    onTriggered: priv.dismiss(toast.noticeId)
                }
            }
        }
        // qmllint enable unqualified
    }
}
