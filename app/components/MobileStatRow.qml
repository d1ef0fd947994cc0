import QtQuick
import Marqen.App

// Blocks side by side in equal widths, 8 apart, aligned at the top.
Row {
    id: root

    readonly property int blockCount: {
        let count = 0;
        for (let i = 0; i < children.length; ++i)
            if (!(children[i] instanceof Repeater))
                ++count;
        return count;
    }
    readonly property real blockWidth: DesignRules.shareWidth(width, blockCount, spacing)

    spacing: 8

    onChildrenChanged: {
        for (let i = 0; i < root.children.length; ++i)
            root.children[i].width = Qt.binding(() => root.blockWidth);
    }
}
