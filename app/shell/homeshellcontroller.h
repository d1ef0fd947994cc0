#pragma once

#include "app/shell/shellrules.h"
#include "features/accounts/pagestates.h"

#include <QtQml/qqmlregistration.h>

namespace marqen::app {

// The home shell's one piece of state: the selected tab. Switching tabs changes no route. A tab's body is made
// anew on every switch; what its page had set is kept here, as long as the shell.
class HomeShellController : public marqen::app::PageStates
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int selectedIndex READ selectedIndex WRITE selectTab NOTIFY selectedIndexChanged)
    Q_PROPERTY(int bodyIndex READ bodyIndex NOTIFY selectedIndexChanged)
    Q_PROPERTY(marqen::app::ShellRules::BottomItem bottomHighlight READ bottomHighlight NOTIFY selectedIndexChanged)

public:
    using PageStates::PageStates;

    [[nodiscard]] int selectedIndex() const { return m_selectedIndex; }
    [[nodiscard]] int bodyIndex() const { return ShellRules::bodyForTab(m_selectedIndex); }
    [[nodiscard]] ShellRules::BottomItem bottomHighlight() const { return ShellRules::bottomHighlight(m_selectedIndex); }
    Q_INVOKABLE void selectTab(int tab);

signals:
    void selectedIndexChanged();

private:
    int m_selectedIndex = 0;
};

} // namespace marqen::app
