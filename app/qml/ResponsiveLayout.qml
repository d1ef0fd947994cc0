import QtQuick
import Marqen.App

// Shows one of three forms by the width it is given: wide from 1024, medium from 600, narrow below.
Item {
    id: root

    property Component narrow
    property Component medium
    property Component wide
    readonly property int layoutClass: ShellRules.layoutClass(width)

    Loader {
        anchors.fill: parent
        focus: true
        sourceComponent: root.layoutClass === ShellRules.Wide ? root.wide
                       : root.layoutClass === ShellRules.Medium ? root.medium : root.narrow
    }
}
