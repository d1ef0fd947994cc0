#pragma once

#include "core/services/serviceregistry.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace marqen::services {

// The backend's "device-login" server function: create, poll, inspect and approve a device-link request.
class DeviceLoginApi
{
public:
    explicit DeviceLoginApi(ServiceRegistry &registry = ServiceRegistry::global());

    // Sends the body and gives the answer object. Throws StateError "يجب إعداد اتصال الحساب قبل ربط الأجهزة"
    // without an initialised backend client, and "تعذر ربط الجهاز" unless the answer is 200 with a JSON object.
    QCoro::Task<nlohmann::ordered_json> invoke(nlohmann::ordered_json body) const;

private:
    ServiceRegistry &m_registry;
};

} // namespace marqen::services
