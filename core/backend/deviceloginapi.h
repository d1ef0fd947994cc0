#pragma once

#include <QPointer>


#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace marqen::backend {

class SupabaseService;

// The backend's "device-login" server function: create, poll, inspect and approve a device-link request.
class DeviceLoginApi
{
public:
    explicit DeviceLoginApi(SupabaseService &supabase);

    // Sends the body and gives the answer object. Throws StateError "يجب إعداد اتصال الحساب قبل ربط الأجهزة"
    // without an initialised backend client, and "تعذر ربط الجهاز" unless the answer is 200 with a JSON object.
    QCoro::Task<nlohmann::ordered_json> invoke(nlohmann::ordered_json body) const;

private:
    QPointer<SupabaseService> m_supabase;
};

} // namespace marqen::backend
