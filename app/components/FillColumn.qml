import QtQuick

// A column whose blocks all take its full width, so screens hand in blocks without sizing them.
Column {
    id: root

    onChildrenChanged: {
        for (let i = 0; i < root.children.length; ++i)
            root.children[i].width = Qt.binding(() => root.width);
    }
}
