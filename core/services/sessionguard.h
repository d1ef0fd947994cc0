#pragma once

#include "core/services/serviceregistry.h"

#include <QString>

#include <optional>

namespace marqen::services {

// The guard on every ledger route: without a backend session only the sign-in screens are reachable.
class SessionGuard
{
public:
    explicit SessionGuard(ServiceRegistry &registry = ServiceRegistry::global());

    // None when the backend client is initialised with a session and the account service is signed in;
    // "/auth/login" otherwise.
    [[nodiscard]] std::optional<QString> redirect(const QString &route = {}) const;

private:
    ServiceRegistry &m_registry;
};

} // namespace marqen::services
