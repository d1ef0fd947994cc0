import QtQuick
import Marqen.App

// "/auth/device-login": the code screen as a page of its own.
Rectangle {
    id: root

    property string routeKey

    color: AppTheme.current.background

    DeviceLoginView {
        anchors.fill: parent
    }
}
