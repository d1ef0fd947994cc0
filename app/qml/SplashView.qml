import QtQuick
import QtQuick.Controls
import Marqen.App

// The first page: the brand while start-up settles, then where a signed-in user lands, or the sign-in screen.
Rectangle {
    id: root

    property string routeKey

    color: AppTheme.current.isDark ? "#121619" : "white"

    Column {
        id: content
        anchors.centerIn: parent
        spacing: 12
        opacity: 0
        scale: 0.85

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 80
            height: 80
            radius: 20
            color: "#00845B"

            AppIcon {
                anchors.centerIn: parent
                name: "receipt_long"
                size: 44
                color: "white"
            }
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: FrameTexts.t.app_title
            font.pixelSize: 28
            font.weight: Font.Bold
            color: AppTheme.current.text
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: LocaleService.texts.app_tagline
            font.pixelSize: 16
            color: AppTheme.current.mutedText
        }
        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            implicitWidth: 36
            implicitHeight: 36
            running: true
        }
    }

    ParallelAnimation {
        running: true
        NumberAnimation {
            target: content
            property: "opacity"
            from: 0
            to: 1
            duration: 900
            easing.type: Easing.InQuad
        }
        NumberAnimation {
            target: content
            property: "scale"
            from: 0.85
            to: 1
            duration: 900
            easing.type: Easing.OutBack
        }
    }

    // The navigator checks that this page is still on top before choosing and again before going.
    Timer {
        interval: 1800
        running: true
        onTriggered: Navigator.leaveSplash(root.routeKey)
    }
}
