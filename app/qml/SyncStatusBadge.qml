import QtQuick
import QtQuick.Controls
import Marqen.App

// The sync state at a glance; pressing it runs a sync.
ToolButton {
    id: root

    readonly property color tone: SyncStatus.state === SyncStatus.Failed ? AppTheme.current.error
                                : SyncStatus.state === SyncStatus.Synced ? AppTheme.current.primary
                                : (SyncStatus.state === SyncStatus.Offline || SyncStatus.state === SyncStatus.OfflinePending) ? AppTheme.current.dueSoon
                                : AppTheme.current.mutedText

    objectName: "syncStatusBadge"
    visible: SyncStatus.available
    implicitWidth: 44
    implicitHeight: 44
    text: SyncStatus.tooltip
    display: AbstractButton.IconOnly
    icon.source: SyncStatus.iconName !== "" ? DesignRules.iconUrl(SyncStatus.iconName) : ""
    icon.color: tone
    icon.width: 24
    icon.height: 24
    Accessible.name: SyncStatus.tooltip
    Accessible.role: Accessible.Button
    ToolTip.visible: hovered || visualFocus
    ToolTip.delay: 300
    ToolTip.text: SyncStatus.tooltip
    onClicked: SyncStatus.syncNow()

    BusyIndicator {
        anchors.centerIn: parent
        width: 24
        height: 24
        running: SyncStatus.state === SyncStatus.Syncing
        visible: running
    }

    Rectangle {
        objectName: "syncPendingCount"
        visible: SyncStatus.countText !== ""
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 2
        width: Math.max(18, countLabel.implicitWidth + 8)
        height: 18
        radius: 9
        color: AppTheme.current.primary

        Label {
            id: countLabel
            anchors.centerIn: parent
            text: SyncStatus.countText
            font.pixelSize: 11
            font.weight: Font.Bold
            color: AppTheme.current.onPrimary
        }
    }
}
