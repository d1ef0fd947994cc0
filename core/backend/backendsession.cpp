/*
 * Converts between the session struct and JSON: toJson writes the four members under the same
 * names fromJson reads, so a stored session reads back as it was written. fromJson also accepts a
 * token answer that gives a lifetime instead of an end time, and rejects any input that lacks a
 * usable member.
 */
#include "core/backend/backendsession.h"

namespace marqen::backend {

QString BackendSession::userId() const
{
    // Empty unless the user is an object with a string id; fromJson relies on this to reject a
    // session without a user.
    if (user.is_object() && user.contains("id") && user["id"].is_string())
        return QString::fromStdString(user["id"].get<std::string>());
    return {};
}

nlohmann::ordered_json BackendSession::toJson() const
{
    return {{"access_token", accessToken.toStdString()},
            {"refresh_token", refreshToken.toStdString()},
            {"expires_at", expiresAt},
            {"user", user}};
}

std::optional<BackendSession> BackendSession::fromJson(const nlohmann::ordered_json &json, std::int64_t nowSeconds)
{
    if (!json.is_object())
        return std::nullopt;
    const auto text = [&](const char *name) -> QString {
        const auto found = json.find(name);
        return found != json.end() && found->is_string() ? QString::fromStdString(found->get<std::string>())
                                                        : QString();
    };
    BackendSession session;
    session.accessToken = text("access_token");
    session.refreshToken = text("refresh_token");
    if (session.accessToken.isEmpty() || session.refreshToken.isEmpty())
        return std::nullopt;
    // expires_at wins over expires_in. With only a lifetime, the end is counted from nowSeconds:
    // nowSeconds 1000 and expires_in 3600 give expiresAt 4600. With neither, the whole session is
    // rejected.
    if (const auto at = json.find("expires_at"); at != json.end() && at->is_number())
        session.expiresAt = at->get<std::int64_t>();
    else if (const auto in = json.find("expires_in"); in != json.end() && in->is_number())
        session.expiresAt = nowSeconds + in->get<std::int64_t>();
    else
        return std::nullopt;
    if (const auto user = json.find("user"); user != json.end() && user->is_object())
        session.user = *user;
    if (session.userId().isEmpty())
        return std::nullopt;
    return session;
}

} // namespace marqen::backend
