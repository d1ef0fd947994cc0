#pragma once

#include "core/backend/backendconfig.h"
#include "core/backend/backendsession.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTimer>
#include <QUrlQuery>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace marqen::backend {

class SecureStore;

// Our own small client of the hosted backend's HTTP API: authentication (/auth/v1), tables and remote procedures
// (/rest/v1) and server functions (/functions/v1). It keeps the session in the secure store under
// "supabase_session", restores it at start and refreshes the access token before it expires and once more when
// the backend reports it expired. Failures are thrown as BackendError (AuthError for authentication refusals).
class BackendClient final : public QObject
{
    Q_OBJECT

public:
    // Deadlines for a whole call (not only for silence): table reads, and commits and uploads.
    static constexpr int kReadTimeoutMs = 30000;
    static constexpr int kWriteTimeoutMs = 45000;

    // How many rows a table read expects.
    enum class Rows {
        Array,       // any number: a JSON array
        Single,      // exactly one: the object; otherwise a BackendError with "PGRST116"
        MaybeSingle, // zero or one: the object or null; more than one: "PGRST116"
    };

    struct AuthAnswer
    {
        std::optional<nlohmann::ordered_json> user;
        bool hasSession = false;
    };

    struct FunctionAnswer
    {
        int status = 0;
        QByteArray body;
    };

    BackendClient(BackendConfig config, std::shared_ptr<SecureStore> store, QObject *parent = nullptr);
    ~BackendClient() override;

    [[nodiscard]] const BackendConfig &config() const { return m_config; }
    [[nodiscard]] const std::optional<BackendSession> &currentSession() const { return m_session; }
    // The signed-in user object, or none.
    [[nodiscard]] std::optional<nlohmann::ordered_json> currentUser() const;
    [[nodiscard]] QString currentUserId() const;

    // Reads the stored session; refreshes it when it has expired or is about to. A refused refresh signs out;
    // an unreachable backend keeps the session for a later refresh.
    QCoro::Task<> restoreSession();

    // PKCE sign-up: the answer carries a user and, when no e-mail confirmation is needed, a session (adopted).
    QCoro::Task<AuthAnswer> signUp(QString email, QString password, nlohmann::ordered_json userMetadata);
    QCoro::Task<AuthAnswer> signInWithPassword(QString email, QString password);
    // Exchanges a one-time token hash (a magic link's) for a session.
    QCoro::Task<AuthAnswer> verifyOtp(QString tokenHash, QString type = QStringLiteral("magiclink"));
    // Completes a PKCE sign-up from the code of its confirmation link, with the verifier kept in memory.
    QCoro::Task<AuthAnswer> exchangeCodeForSession(QString authCode);
    // Ends the session here at once, then on the backend; the backend's refusals and an unreachable backend do
    // not keep anybody signed in.
    QCoro::Task<> signOut();
    QCoro::Task<> refreshSession();

    // GET /rest/v1/<table>?select=<columns>&<column>=eq.<value>…
    QCoro::Task<nlohmann::ordered_json> select(QString table, QString columns,
                                               QList<QPair<QString, QString>> equals, Rows rows = Rows::Array,
                                               int timeoutMs = kReadTimeoutMs);
    // POST /rest/v1/rpc/<function> with named parameters; gives the answer (null for an empty one).
    QCoro::Task<nlohmann::ordered_json> rpc(QString function, nlohmann::ordered_json params,
                                            int timeoutMs = kReadTimeoutMs);
    // POST /functions/v1/<name>; the answer as it came, whatever its status.
    QCoro::Task<FunctionAnswer> invokeFunction(QString name, nlohmann::ordered_json body,
                                               int timeoutMs = kReadTimeoutMs);

signals:
    // Signed in, signed out or the user changed; not emitted for a plain token refresh.
    void sessionChanged();
    // The backend refused to refresh the session and it was dropped here (after sessionChanged): the account ended
    // without a sign-out of this program's own.
    void sessionRefused();
    void refreshSettled();

private:
    enum class Bearer { SessionOrKey, SessionOnly, None };

    struct HttpAnswer
    {
        int status = 0;
        QByteArray body;
        bool echoesApiVersion = false;
    };

    QCoro::Task<HttpAnswer> send(QByteArray method, QString path, QUrlQuery query, QByteArray body,
                                 QList<QPair<QByteArray, QByteArray>> headers, int timeoutMs, Bearer bearer);
    QCoro::Task<nlohmann::ordered_json> authCall(QString path, QUrlQuery query, nlohmann::ordered_json body,
                                                 Bearer bearer);
    QCoro::Task<HttpAnswer> restCall(QByteArray method, QString path, QUrlQuery query, QByteArray body,
                                     QList<QPair<QByteArray, QByteArray>> headers, int timeoutMs);
    QCoro::Task<AuthAnswer> adoptAnswer(nlohmann::ordered_json answer);
    QCoro::Task<> adopt(BackendSession session);
    QCoro::Task<> dropSession();
    QCoro::Task<> ensureFresh();
    void scheduleRefresh();
    [[nodiscard]] bool isExpiring() const;

    BackendConfig m_config;
    std::shared_ptr<SecureStore> m_store;
    QNetworkAccessManager *m_network;
    std::optional<BackendSession> m_session;
    qint64 m_refreshMarginSeconds = 60;
    bool m_refreshing = false;
    QString m_codeVerifier; // PKCE, memory only
    QTimer m_refreshTimer;
};

} // namespace marqen::backend
