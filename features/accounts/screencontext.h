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
};

[[noreturn]] void throwNoContext();

// How the root makes one kind of context (provide), and the context of a view model made now (current; throws
// std::logic_error before the root provided one).
template <typename Context>
class ContextSource
{
public:
    static void provide(std::function<Context()> make) { s_make = std::move(make); }
    [[nodiscard]] static Context current()
    {
        if (!s_make)
            throwNoContext();
        return s_make();
    }

private:
    static inline std::function<Context()> s_make;
};

} // namespace marqen::app
