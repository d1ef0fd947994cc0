#pragma once

#include <QPointer>


#include <qcoro/qcorotask.h>

namespace marqen::backend {
class SupabaseService;
}

namespace marqen::auth {

// Whether the signed-in user is an administrator, as the backend says.
class AdminRepository
{
public:
    explicit AdminRepository(backend::SupabaseService &supabase);

    // True only when the backend's "marqen_is_admin" answers the boolean true; false without a call when there
    // is no initialised client or nobody is signed in. Errors reach the caller.
    QCoro::Task<bool> isAdmin() const;

private:
    QPointer<backend::SupabaseService> m_supabase;
};

} // namespace marqen::auth
