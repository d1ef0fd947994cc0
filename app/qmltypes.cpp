#include "app/qmltypes.h"

#include "app/screencontexts.h"

#include "startup/serviceregistry.h"

#include <stdexcept>

namespace marqen::app {

namespace {
startup::ServiceRegistry *s_registry = nullptr;
}

// Stores the registry first and only then calls provideScreenContexts, so that call can already
// reach the registry.
void setQmlServiceRegistry(startup::ServiceRegistry *registry)
{
    s_registry = registry;
    provideScreenContexts();
}

startup::ServiceRegistry &qmlServiceRegistry()
{
    // A lookup before the registry is set throws rather than returning an empty reference.
    if (!s_registry)
        throw std::logic_error("QML looked up a service before the registry was set");
    return *s_registry;
}

} // namespace marqen::app
