#pragma once

#include <QString>

#include <stdexcept>

namespace marqen::backend {

// A backend call that did not succeed. The text carries the backend's message and code, so that refusal codes
// ("REVISION_CONFLICT", "TOO_LARGE", …) are found by searching it. Status 0: no answer (network, time-out).
class BackendError : public std::runtime_error
{
public:
    BackendError(int status, QString code, QString message)
        : std::runtime_error(describe(status, code, message).toStdString())
        , m_status(status)
        , m_code(std::move(code))
        , m_message(std::move(message))
    {
    }

    [[nodiscard]] int status() const { return m_status; }
    [[nodiscard]] const QString &code() const { return m_code; }
    [[nodiscard]] const QString &message() const { return m_message; }
    [[nodiscard]] bool isNetworkFailure() const { return m_status == 0; }

private:
    static QString describe(int status, const QString &code, const QString &message)
    {
        QString text = message.isEmpty() ? QStringLiteral("Backend call failed") : message;
        if (!code.isEmpty() && !text.contains(code))
            text += QStringLiteral(" [") + code + QLatin1Char(']');
        if (status > 0)
            text += QStringLiteral(" (HTTP ") + QString::number(status) + QLatin1Char(')');
        return text;
    }

    int m_status;
    QString m_code;
    QString m_message;
};

// A refusal of an authentication call (/auth/v1); `code` is the error code ("invalid_credentials", …).
class AuthError : public BackendError
{
public:
    using BackendError::BackendError;
};

} // namespace marqen::backend
