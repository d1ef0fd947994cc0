import QtQuick
import QtQuick.Controls
import Marqen.App

// "عرض 6 من 14 عميل", and under it "تحميل المزيد" when the list can load more.
Column {
    id: root

    required property int shown
    required property int total
    required property string noun
    property bool canLoadMore: false

    signal loadMore

    spacing: 4

    Label {
        objectName: "loadMoreCount"
        horizontalAlignment: Text.AlignLeft
        anchors.horizontalCenter: parent.horizontalCenter
        text: FrameTexts.shownOf(root.shown, root.total, root.noun)
        color: AppTheme.current.secondary
        font.pixelSize: 12
    }
    DesignTextButton {
        objectName: "loadMoreButton"
        anchors.horizontalCenter: parent.horizontalCenter
        visible: root.canLoadMore
        label: FrameTexts.t.load_more
        iconName: "keyboard_arrow_down"
        onClicked: root.loadMore()
    }
}
