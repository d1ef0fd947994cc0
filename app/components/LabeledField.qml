import QtQuick
import QtQuick.Controls
import Marqen.App

// A semi-bold label above its field; the field fills the width and is announced by the label.
Column {
    id: root

    required property string label
    default property alias field: holder.data

    spacing: 7

    Label {
        horizontalAlignment: Text.AlignLeft
        width: root.width
        text: root.label
        color: AppTheme.current.text
        font.pixelSize: 14
        font.weight: Font.DemiBold
        wrapMode: Text.Wrap
    }
    Item {
        id: holder

        width: root.width
        implicitHeight: childrenRect.height
        height: implicitHeight

        onChildrenChanged: {
            for (let i = 0; i < holder.children.length; ++i) {
                const child = holder.children[i];
                child.width = Qt.binding(() => holder.width);
                child.Accessible.name = Qt.binding(() => root.label);
            }
        }
    }
}
