/*
 * Holds a single process-wide source of settings contexts, created at first use: provide installs
 * the factory and current returns what that source gives.
 */
#include "features/settings/settingscontext.h"

namespace marqen::app {

namespace {
ContextSource<SettingsContext> &source()
{
    static ContextSource<SettingsContext> s;
    return s;
}
} // namespace

void SettingsContext::provide(std::function<SettingsContext()> make)
{
    source().provide(std::move(make));
}

SettingsContext SettingsContext::current()
{
    return source().current();
}

} // namespace marqen::app
