import QtQuick
import QtQuick.Controls
import Marqen.App

// One page's account data: a progress ring while it loads, its error text when a query failed, otherwise the page.
// The page component reaches the data through this block's `session`; the data goes with this block.
Item {
    id: root

    property Component page
    readonly property AccountDataSession session: session

    AccountDataSession {
        id: session
    }

    BusyIndicator {
        objectName: "accountDataProgress"
        anchors.centerIn: parent
        visible: session.loading
        running: visible
    }

    Label {
        objectName: "accountDataError"
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 420)
        visible: session.failed
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: CustomerTexts.t.load_error
        font.pixelSize: 15
        color: AppTheme.current.error
    }

    Loader {
        id: pageLoader

        anchors.fill: parent
        active: !session.loading && !session.failed
        sourceComponent: root.page
    }
}
