#pragma once

#include <map>
#include <string>

namespace marqen::backend::test {

// The settings scripts/backend-up wrote to .local/backend.env.
class BackendEnv
{
public:
    // Throws when the file is missing: the backend tests must fail, not skip, without a backend.
    [[nodiscard]] static const BackendEnv &instance();

    [[nodiscard]] std::string value(const std::string &name) const;
    [[nodiscard]] std::string url() const { return value("MARQEN_BACKEND_URL"); }
    [[nodiscard]] std::string key() const { return value("MARQEN_BACKEND_KEY"); }
    [[nodiscard]] std::string jwtSecret() const { return value("MARQEN_BACKEND_JWT_SECRET"); }
    [[nodiscard]] std::string adminDbUrl() const { return value("MARQEN_BACKEND_ADMIN_DB_URL"); }

private:
    std::map<std::string, std::string> m_values;
};

} // namespace marqen::backend::test
