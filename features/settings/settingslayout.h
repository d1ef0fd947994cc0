#pragma once

#include <QStringList>

namespace marqen::app {

// Where the settings screen puts its panels and rows for a given width.
class SettingsLayout
{
public:
    static constexpr double kTwoColumnWidth = 1100;
    static constexpr double kSideBySideRowWidth = 500;

    // The page's outer margin for the window's width.
    [[nodiscard]] static int outerMargin(double windowWidth);
    // The four panels stand in two columns from 1,100 logical pixels of available width.
    [[nodiscard]] static bool twoColumns(double availableWidth);
    // A setting row puts its control beside the label from 500 pixels; below, under it.
    [[nodiscard]] static bool rowSideBySide(double rowWidth);
    // The panels of one column, top to bottom ("backup", "business", "printing", "preferences"); in two columns
    // the start column is the first two and the end column the last two.
    [[nodiscard]] static QStringList panelOrder(double availableWidth);
};

} // namespace marqen::app
