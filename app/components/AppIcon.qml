import QtQuick
import QtQuick.Controls.impl
import Marqen.App

// One vendored Material Symbols icon, tinted. Pointing icons (back, chevrons) set mirrorInRtl.
Item {
    id: root

    required property string name
    property color color: AppTheme.current.text
    property int size: 20
    property bool mirrorInRtl: false

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    IconImage {
        anchors.fill: parent
        source: root.name !== "" ? DesignRules.iconUrl(root.name) : ""
        sourceSize.width: root.size
        sourceSize.height: root.size
        color: root.color
        fillMode: Image.PreserveAspectFit
        mirror: root.mirrorInRtl && root.LayoutMirroring.enabled
    }
}
