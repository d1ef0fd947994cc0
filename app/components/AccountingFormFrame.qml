import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Marqen.App

// The frame of an entry form: a full page below 600 available pixels, a dialog over a dimmed page from 600 on.
// Leaving (back button, close button, a tap outside, Escape, system back) asks the navigator through
// backRequested(), and does nothing while the form is busy.
FocusScope {
    id: root

    required property string title
    property bool busy: false
    property real maximumWidth: 640
    default property alias body: bodyColumn.data
    // The form's buttons.
    property alias footer: footerRow.data

    readonly property bool fullPage: DesignRules.formFrameFullPage(width)

    signal backRequested

    function requestBack() {
        if (!root.busy)
            root.backRequested();
    }

    focus: true
    Keys.onEscapePressed: event => {
        root.requestBack();
        event.accepted = true;
    }
    Keys.onBackPressed: event => {
        root.requestBack();
        event.accepted = true;
    }

    // Dimmed page behind the dialog; a tap on it leaves the form.
    Rectangle {
        objectName: "formScrim"
        anchors.fill: parent
        visible: !root.fullPage
        color: AppTheme.current.scrim

        MouseArea {
            anchors.fill: parent
            onClicked: root.requestBack()
        }
    }

    Rectangle {
        id: sheet

        objectName: "formSheet"
        anchors.centerIn: parent
        width: root.fullPage ? root.width : Math.min(root.maximumWidth, root.width - 48)
        height: root.fullPage ? root.height : Math.min(layout.implicitHeight, root.height - 24)
        radius: root.fullPage ? 0 : 16
        color: root.fullPage ? AppTheme.current.background : AppTheme.current.surface

        // Swallows taps so they do not reach the dimmed page under the dialog.
        MouseArea {
            anchors.fill: parent
        }

        ColumnLayout {
            id: layout

            anchors.fill: parent
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: root.fullPage ? 4 : 24
                Layout.rightMargin: root.fullPage ? 16 : 12
                Layout.topMargin: root.fullPage ? 4 : 12
                Layout.bottomMargin: root.fullPage ? 4 : 0
                spacing: 8

                DesignIconButton {
                    objectName: "formBackButton"
                    visible: root.fullPage
                    iconName: "chevron_left"
                    toolTipText: FrameTexts.t.back
                    mirrorInRtl: true
                    enabled: !root.busy
                    onClicked: root.requestBack()
                }
                Label {
                    horizontalAlignment: Text.AlignLeft
                    Layout.fillWidth: true
                    text: root.title
                    color: AppTheme.current.text
                    font.pixelSize: root.fullPage ? 18 : 20
                    font.weight: Font.Bold
                    elide: Text.ElideRight
                    Accessible.role: Accessible.Heading
                }
                Image {
                    visible: root.fullPage
                    Layout.preferredWidth: 38
                    Layout.preferredHeight: 38
                    source: "qrc:/assets/images/logo.png"
                    sourceSize.width: 76
                    sourceSize.height: 76
                    fillMode: Image.PreserveAspectFit
                    Accessible.ignored: true
                }
                DesignIconButton {
                    objectName: "formCloseButton"
                    visible: !root.fullPage
                    iconName: "close"
                    toolTipText: FrameTexts.t.close
                    enabled: !root.busy
                    onClicked: root.requestBack()
                }
            }

            Flickable {
                id: scroller

                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredHeight: bodyColumn.implicitHeight + 2 * bodyColumn.y
                contentWidth: width
                contentHeight: bodyColumn.implicitHeight + 2 * bodyColumn.y
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                ScrollBar.vertical: ScrollBar {}

                FillColumn {
                    id: bodyColumn

                    x: root.fullPage ? 16 : 24
                    y: 16
                    width: scroller.width - 2 * x
                    spacing: 16
                }
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                visible: root.fullPage
                color: AppTheme.current.outline
            }

            // The buttons never widen the sheet: on a narrow window they share the width there is instead of
            // pushing the whole form past the window's edge.
            Item {
                Layout.fillWidth: true
                implicitHeight: footerRow.implicitHeight + 12 + 16

                RowLayout {
                    id: footerRow

                    anchors.fill: parent
                    anchors.leftMargin: root.fullPage ? 16 : 24
                    anchors.rightMargin: root.fullPage ? 16 : 24
                    anchors.topMargin: 12
                    anchors.bottomMargin: 16
                    spacing: 12
                }
            }
        }
    }
}
