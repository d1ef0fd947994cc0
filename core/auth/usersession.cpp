/*
 * Builds the displayed user from the backend's user JSON, reading each member defensively so that
 * a missing or non-text value gives empty text rather than an exception.
 */
#include "core/auth/usersession.h"

namespace marqen::auth {

namespace {

QString textMember(const nlohmann::ordered_json &object, const char *name)
{
    if (!object.is_object())
        return {};
    const auto found = object.find(name);
    // Only string members are read; a numeric "id", for example, gives empty text.
    return found != object.end() && found->is_string() ? QString::fromStdString(found->get<std::string>())
                                                      : QString();
}

} // namespace

UserSession UserSession::fromUser(const nlohmann::ordered_json &user)
{
    UserSession session;
    session.userId = textMember(user, "id");
    session.email = textMember(user, "email");
    // A "workspace_name" that is an empty string stays empty; only a missing or non-string value
    // gets the default name.
    const auto metadata = user.is_object() && user.contains("user_metadata") ? user["user_metadata"]
                                                                              : nlohmann::ordered_json();
    // A metadata value that is not text counts as missing.
    session.workspaceName = metadata.is_object() && metadata.contains("workspace_name")
                                    && metadata["workspace_name"].is_string()
                                ? textMember(metadata, "workspace_name")
                                : QStringLiteral("مارقن");
    return session;
}

} // namespace marqen::auth
