/*
 * Updates the selected tab, emitting only when the index actually changes.
 */
#include "app/shell/homeshellcontroller.h"

namespace marqen::app {

void HomeShellController::selectTab(int tab)
{
    if (tab == m_selectedIndex)
        return;
    m_selectedIndex = tab;
    emit selectedIndexChanged();
}

} // namespace marqen::app
