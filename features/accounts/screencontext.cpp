/*
 * Turns a ScreenContext's raw service pointers into references. A null pointer becomes a
 * std::logic_error. throwNoContext is the out-of-line throw that ContextSource::current uses
 * before the root provided a factory.
 */
#include "features/accounts/screencontext.h"

#include <stdexcept>

namespace marqen::app {

namespace {

// Shared by the three accessors, so each null check raises the same error.
template <typename T>
T &required(T *service)
{
    if (!service)
        throw std::logic_error("A screen asked for a service its context does not hold");
    return *service;
}

} // namespace

void throwNoContext()
{
    throw std::logic_error("A view model was made before the program provided its area's context");
}

ledger::DatabaseService &ScreenContext::db() const
{
    return required(database);
}

settings::LocaleService &ScreenContext::language() const
{
    return required(locale);
}

settings::NoticeService &ScreenContext::notify() const
{
    return required(notices);
}

} // namespace marqen::app
