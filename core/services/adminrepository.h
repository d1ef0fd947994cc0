#pragma once

#include "core/services/serviceregistry.h"

#include <qcoro/qcorotask.h>

namespace marqen::services {

// Whether the signed-in user is an administrator, as the backend says.
class AdminRepository
{
public:
    explicit AdminRepository(ServiceRegistry &registry = ServiceRegistry::global());

    // True only when the backend's "marqen_is_admin" answers the boolean true; false without a call when there
    // is no initialised client or nobody is signed in. Errors reach the caller.
    QCoro::Task<bool> isAdmin() const;

private:
    ServiceRegistry &m_registry;
};

} // namespace marqen::services
