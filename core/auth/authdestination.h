#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

namespace marqen::auth {

// The first screen after signing in: the administrators' area for administrators, the ledger for everybody else.
class AuthDestination
{
public:
    using AdminTest = std::function<QCoro::Task<bool>()>;

    explicit AuthDestination(AdminTest isAdmin);

    // "/admin" when the test answers true; "/home" when it answers false or fails.
    QCoro::Task<QString> resolve() const;

private:
    AdminTest m_isAdmin;
};

} // namespace marqen::auth
