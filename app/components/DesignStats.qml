import QtQuick
import QtQuick.Layouts
import Marqen.App

// A grid of DesignStat cards, equally wide, 14 apart; DesignRules decides the column count.
GridLayout {
    id: root

    property bool narrowWindow: DesignRules.narrowWindow(Window.width)
    // The cards laid out; a Repeater that makes them is not one of them.
    readonly property int cardCount: {
        let count = 0;
        for (let i = 0; i < children.length; ++i)
            if (!(children[i] instanceof Repeater))
                ++count;
        return count;
    }

    columns: DesignRules.statsColumns(width, cardCount, narrowWindow)
    columnSpacing: DesignRules.statsSpacing
    rowSpacing: DesignRules.statsSpacing
}
