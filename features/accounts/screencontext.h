#pragma once

#include <functional>

namespace marqen::ledger {
class DatabaseService;
}
namespace marqen::settings {
class LocaleService;
class NoticeService;
}

namespace marqen::app {

// The services every area's view models work with, typed. A view model is handed its area's context once, when it
// is made, and keeps what it needs; it never looks a service up afterwards. The program's root says how each
// area's context is made (QML makes view models without arguments); tests hand theirs to the typed constructors.
struct ScreenContext
{
    ledger::DatabaseService *database = nullptr;
    settings::LocaleService *locale = nullptr;
    settings::NoticeService *notices = nullptr;

    // The database holder; throws std::logic_error when the root registered none.
    [[nodiscard]] ledger::DatabaseService &db() const;
    [[nodiscard]] settings::LocaleService &language() const;
    [[nodiscard]] settings::NoticeService &notify() const;

    static void provide(std::function<ScreenContext()> make);
    // The context of a view model made now; throws std::logic_error before the root provided one.
    [[nodiscard]] static ScreenContext current();
};

// What an area's context provider keeps: how the root makes that area's context.
template <typename Context>
class ContextSource
{
public:
    void provide(std::function<Context()> make) { m_make = std::move(make); }
    [[nodiscard]] Context current() const;

private:
    std::function<Context()> m_make;
};

void throwNoContext();

template <typename Context>
Context ContextSource<Context>::current() const
{
    if (!m_make)
        throwNoContext();
    return m_make();
}

} // namespace marqen::app
