import QtQuick
import QtQuick.Controls
import Marqen.App

// An entry form still to come, in the frame every entry form has.
AccountingFormFrame {
    id: root

    property string routeKey
    property string routeName
    property string recordId

    objectName: "formPlaceholder"
    title: FrameTexts.t[ShellRules.routeTitleKey(root.routeName)]
    maximumWidth: 560
    onBackRequested: Navigator.back()

    Label {
        width: parent ? parent.width : 0
        topPadding: 24
        bottomPadding: 24
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: FrameTexts.t.coming_soon
        font.pixelSize: 14
        color: AppTheme.current.mutedText
    }

    footer: [
        DesignAction {
            label: FrameTexts.t.close
            onClicked: root.backRequested()
        }
    ]
}
