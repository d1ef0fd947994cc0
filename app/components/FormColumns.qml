import QtQuick
import Marqen.App

// Form fields side by side in equal widths, 20 apart, when there is room; stacked 16 apart otherwise.
Grid {
    id: root

    property bool compact: false
    readonly property int fieldCount: {
        let count = 0;
        for (let i = 0; i < children.length; ++i)
            if (!(children[i] instanceof Repeater))
                ++count;
        return count;
    }
    readonly property bool sideBySide: DesignRules.formColumnsSideBySide(width, compact)
    readonly property real fieldWidth: DesignRules.formFieldWidth(width, fieldCount, sideBySide)

    columns: sideBySide ? Math.max(fieldCount, 1) : 1
    columnSpacing: DesignRules.formColumnSpacing
    rowSpacing: 16

    onChildrenChanged: {
        for (let i = 0; i < root.children.length; ++i)
            root.children[i].width = Qt.binding(() => root.fieldWidth);
    }
}
