import QtQuick
import QtQuick.Controls
import Marqen.App

// One page of the navigation stack: loads the route's screen with its properties and tells the navigator when
// the page is gone, so that what the route registered goes with it.
Item {
    id: root

    property string routeKey
    property url screen
    property var screenProperties: ({})
    // A page that is not opaque keeps the one beneath painted (the entry forms).
    property bool opaque: true

    Loader {
        id: loader
        anchors.fill: parent
        focus: true
        onLoaded: Navigator.reportShown(root.routeKey)
    }

    // An entry form fades in over the page beneath.
    NumberAnimation {
        id: fade
        target: root
        property: "opacity"
        from: 0
        to: 1
        duration: 220
        easing.type: Easing.OutCubic
    }

    StackView.onActivated: {
        if (!root.opaque && StackView.view && StackView.index > 0)
            StackView.view.get(StackView.index - 1).visible = true;
    }
    StackView.onRemoved: Navigator.release(root.routeKey)

    Component.onCompleted: {
        if (!root.opaque)
            fade.start();
        loader.setSource(root.screen, root.screenProperties);
    }
}
