#pragma once

#include <QString>

#include <nlohmann/json.hpp>

namespace marqen::auth {

// The signed-in user as the program shows it. Immutable.
struct UserSession
{
    QString userId;
    QString email;         // empty when the backend has none
    QString workspaceName; // user metadata "workspace_name"; "مارقن" when missing

    // From the backend's user object.
    [[nodiscard]] static UserSession fromUser(const nlohmann::ordered_json &user);

    friend bool operator==(const UserSession &, const UserSession &) = default;
};

} // namespace marqen::auth
