/*
 * Holds one process-wide ContextSource for CustomersContext: provide stores the factory, and
 * current returns what that source gives.
 */
#include "features/customers/customerscontext.h"

namespace marqen::app {

namespace {
ContextSource<CustomersContext> &source()
{
    static ContextSource<CustomersContext> s;
    return s;
}
} // namespace

void CustomersContext::provide(std::function<CustomersContext()> make)
{
    source().provide(std::move(make));
}

CustomersContext CustomersContext::current()
{
    return source().current();
}

} // namespace marqen::app
