/*
 * Turns widths into the settings screen's layout choices; SettingsSession passes its width
 * questions on to these functions.
 */
#include "settingslayout.h"

namespace marqen::app {

int SettingsLayout::outerMargin(double windowWidth)
{
    // The step is at 600: a width of 599.9 gives 16, a width of 600 gives 32.
    return windowWidth >= 600 ? 32 : 16;
}

bool SettingsLayout::twoColumns(double availableWidth)
{
    return availableWidth >= kTwoColumnWidth;
}

bool SettingsLayout::rowSideBySide(double rowWidth)
{
    return rowWidth >= kSideBySideRowWidth;
}

QStringList SettingsLayout::panelOrder(double availableWidth)
{
    // At 1100 or more, business and printing fill the start column; below that, backup comes first
    // in the single column.
    if (twoColumns(availableWidth))
        return {QStringLiteral("business"), QStringLiteral("printing"), QStringLiteral("backup"),
                QStringLiteral("preferences")};
    return {QStringLiteral("backup"), QStringLiteral("business"), QStringLiteral("printing"),
            QStringLiteral("preferences")};
}

} // namespace marqen::app
