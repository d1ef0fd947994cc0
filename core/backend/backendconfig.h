#pragma once

#include <QString>

#include <optional>

namespace marqen::backend {

// Where the backend lives and the publishable client key every call carries. Taken, in this order, from the
// command line, from the environment ("MARQEN_BACKEND_URL", "MARQEN_BACKEND_KEY", as scripts/backend-up writes
// them) and from the build settings MARQEN_DEFAULT_BACKEND_URL / MARQEN_DEFAULT_BACKEND_KEY.
struct BackendConfig
{
    QString url; // base endpoint without a trailing slash, e.g. "http://127.0.0.1:54321"
    QString key; // publishable key

    [[nodiscard]] bool isComplete() const { return !url.isEmpty() && !key.isEmpty(); }

    [[nodiscard]] static BackendConfig resolve(const std::optional<QString> &urlOption = std::nullopt,
                                               const std::optional<QString> &keyOption = std::nullopt);
};

} // namespace marqen::backend
