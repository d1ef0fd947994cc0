/*
 * Talks HTTP to the backend's auth, table, procedure and function endpoints and keeps the one
 * current session. Every request goes through send, which adds the key, picks the Authorization
 * header by Bearer mode and ends the call on a deadline. authCall wraps send for auth endpoints,
 * while restCall and invokeFunction first refresh a token that is close to expiry. adopt and
 * dropSession install or clear the session, re-arm or stop the refresh timer and mirror the change
 * to the secure store, which restoreSession reads back. refreshSession runs one refresh at a time
 * and drops a session the server refuses, then emits sessionRefused.
 */
#include "core/backend/backendclient.h"

#include "core/backend/backenderror.h"
#include "core/backend/securestore.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRandomGenerator>
#include <QUrl>

#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorosignal.h>

#include <algorithm>

// Log category for the informational and warning lines below, so they can be filtered apart from
// other output.
Q_LOGGING_CATEGORY(lcBackend, "marqen.backend")

namespace marqen::backend {

namespace {

using Json = nlohmann::ordered_json;

// Key under which the session's JSON is written to, read from and removed from the secure store by
// adopt, restoreSession and dropSession.
const QString kSessionKey = QStringLiteral("supabase_session");
// Auth calls and the sign-out request share the read time-out.
constexpr int kAuthTimeoutMs = BackendClient::kReadTimeoutMs;

qint64 nowSeconds()
{
    return QDateTime::currentSecsSinceEpoch();
}

QByteArray toBody(const Json &json)
{
    return QByteArray::fromStdString(json.dump());
}

// Parses without throwing: a body that is not JSON gives a discarded value, which callers test
// with is_discarded and which jsonText treats as having no members.
Json parseOrDiscarded(const QByteArray &body)
{
    return Json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
}

// Reads a member as text for error codes and messages: a string as it is, an integer as its
// decimal digits (42 gives "42"), and anything else, a missing member or a non-object as empty
// text.
QString jsonText(const Json &json, const char *name)
{
    if (!json.is_object())
        return {};
    const auto found = json.find(name);
    if (found == json.end())
        return {};
    if (found->is_string())
        return QString::fromStdString(found->get<std::string>());
    if (found->is_number_integer())
        return QString::number(found->get<long long>());
    return {};
}

// An auth refusal: the code from "code" when the server speaks the 2024-01-01 shape, else "error_code"; the
// message from the first of "msg", "message", "error_description", "error".
AuthError authErrorFrom(int status, const QByteArray &body, bool echoesApiVersion)
{
    // A body that is not JSON is discarded here and so yields an empty code and an empty message.
    const Json json = parseOrDiscarded(body);
    QString code;
    // A "code" member only counts when it is a string. For example, without the version header,
    // {"code":"x","error_code":"y"} gives "y", and {"code":"x"} alone gives "x" through the
    // fallback below.
    if (echoesApiVersion && json.is_object() && json.contains("code") && json["code"].is_string())
        code = jsonText(json, "code");
    if (code.isEmpty())
        code = jsonText(json, "error_code");
    if (code.isEmpty() && json.is_object() && json.contains("code") && json["code"].is_string())
        code = jsonText(json, "code");
    QString message;
    // Takes the first member that yields non-empty text; when none does, the message stays empty.
    for (const char *name : {"msg", "message", "error_description", "error"}) {
        message = jsonText(json, name);
        if (!message.isEmpty())
            break;
    }
    return AuthError(status, code, message);
}

// A table, procedure or function refusal: {"code","details","hint","message"}.
BackendError restErrorFrom(int status, const QByteArray &body)
{
    const Json json = parseOrDiscarded(body);
    QString message = jsonText(json, "message");
    if (message.isEmpty())
        message = jsonText(json, "msg");
    // A body that is not JSON still gives readable text, because its first 300 bytes become the
    // message.
    if (message.isEmpty())
        message = QString::fromUtf8(body.left(300));
    // Unlike the auth path, a numeric "code" is kept here as its digits.
    return BackendError(status, jsonText(json, "code"), message);
}

QString base64Url(const QByteArray &bytes)
{
    // URL-safe alphabet without padding, so the value can travel in JSON and query text as is; the
    // 32-byte SHA-256 challenge, for example, encodes to 43 characters.
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString newCodeVerifier()
{
    QByteArray random(48, Qt::Uninitialized);
    // fillRange takes a count of 32-bit words, so the 48 bytes are filled as 12 words from the
    // system generator.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(random.data()), random.size() / 4);
    return base64Url(random); // 64 characters of [A-Za-z0-9_-]
}

} // namespace

// The network manager is a child of the client, so it is destroyed together with the client.
BackendClient::BackendClient(BackendConfig config, std::shared_ptr<SecureStore> store, QObject *parent)
    : QObject(parent)
    , m_config(std::move(config))
    , m_store(std::move(store))
    , m_network(new QNetworkAccessManager(this))
{
    // Single-shot: scheduleRefresh stops and re-arms it for each new session, so only one refresh
    // time is pending.
    m_refreshTimer.setSingleShot(true);
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] {
        // The coroutine is started without anyone awaiting it, so it holds the client only through
        // a QPointer, and the handler tests that pointer before touching the session.
        QPointer<BackendClient> self(this);
        // Runs on its own; a failure is retried by the next call or the next timer.
        [](QPointer<BackendClient> client) -> QCoro::Task<> {
            try {
                auto refreshing = client->refreshSession();
                co_await std::move(refreshing);
            } catch (const BackendError &e) {
                // Only a network failure while still signed in is retried, 30 seconds later; other
                // failures wait for the next call's ensureFresh.
                if (client && client->m_session && e.isNetworkFailure()) {
                    client->m_refreshTimer.start(30000);
                }
                qCInfo(lcBackend) << "Token refresh failed:" << e.what();
            } catch (const std::exception &e) {
                qCInfo(lcBackend) << "Token refresh failed:" << e.what();
            }
        }(self);
    });
}

BackendClient::~BackendClient() = default;

// Returns a copy of the session's user object, or none when signed out.
std::optional<Json> BackendClient::currentUser() const
{
    if (!m_session)
        return std::nullopt;
    return m_session->user;
}

QString BackendClient::currentUserId() const
{
    return m_session ? m_session->userId() : QString();
}

bool BackendClient::isExpiring() const
{
    // Uses the margin computed by the last scheduleRefresh, so a call made inside the last quarter
    // of a short lifetime, or the last minute of a long one, counts as expiring; when signed out
    // it is always false.
    return m_session && m_session->expiresAt - nowSeconds() <= m_refreshMarginSeconds;
}

void BackendClient::scheduleRefresh()
{
    // Stops any earlier timer first, so that a replaced or dropped session never gets a refresh
    // that was meant for the old one.
    m_refreshTimer.stop();
    if (!m_session)
        return;
    const qint64 lifetime = m_session->expiresAt - nowSeconds();
    // The margin is a quarter of the remaining lifetime, kept between 1 and 60 seconds. With 3600
    // s left it is 60, so the timer fires after 3540 s; with 20 s left it is 5 and fires after 15
    // s; an already expired session gets margin 1 and fires at once.
    m_refreshMarginSeconds = std::clamp<qint64>(lifetime / 4, 1, 60);
    const qint64 dueInSeconds = std::max<qint64>(0, lifetime - m_refreshMarginSeconds);
    // Capped at one day (86,400,000 ms) so the value fits the int the timer takes; a session that
    // lives longer than that is refreshed after one day.
    m_refreshTimer.start(static_cast<int>(std::min<qint64>(dueInSeconds * 1000, 24LL * 3600 * 1000)));
}

QCoro::Task<BackendClient::HttpAnswer> BackendClient::send(QByteArray method, QString path, QUrlQuery query,
                                                           QByteArray body,
                                                           QList<QPair<QByteArray, QByteArray>> headers,
                                                           int timeoutMs, Bearer bearer)
{
    // The key goes in the apikey header on every request, whatever the Bearer mode.
    QUrl url(m_config.url + path);
    url.setQuery(query);
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    request.setRawHeader("apikey", m_config.key.toUtf8());
    // SessionOrKey sends the access token, or the key when signed out; SessionOnly sends the
    // access token or nothing; None adds no Authorization here and leaves it to the extra headers.
    if (bearer == Bearer::SessionOrKey || bearer == Bearer::SessionOnly) {
        if (m_session)
            request.setRawHeader("Authorization", "Bearer " + m_session->accessToken.toUtf8());
        else if (bearer == Bearer::SessionOrKey)
            request.setRawHeader("Authorization", "Bearer " + m_config.key.toUtf8());
    }
    // The content type is only set when there is a body, so GET reads and the empty-bodied logout
    // go without it.
    if (!body.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // Extra headers are set last, so they replace any header of the same name set above.
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);

    QPointer<QNetworkReply> reply = m_network->sendCustomRequest(request, method, body);
    // The transfer time-out above only notices silence; a reply trickling in byte by byte must end too, so the
    // time-out is also a deadline for the whole call.
    bool deadlinePassed = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    // The reply is the connection's context, so the connection ends with the reply; deadlinePassed
    // and the timer both live in this coroutine frame across the await.
    connect(&deadline, &QTimer::timeout, reply.data(), [&deadlinePassed, target = reply.data()] {
        deadlinePassed = true;
        target->abort();
    });
    deadline.start(timeoutMs);
    // Resumes when the reply finishes, which also happens after abort().
    co_await reply.data();
    deadline.stop();
    // The QPointer is null when the reply was deleted during the wait, so there is nothing to
    // read.
    if (!reply)
        throw BackendError(0, QStringLiteral("network"), QStringLiteral("The request was abandoned"));
    // Checked before the status, so that a call cut off by the deadline is reported with its own
    // code and a message naming the time.
    if (deadlinePassed) {
        reply->deleteLater();
        throw BackendError(0, QStringLiteral("timeout"),
                           QStringLiteral("No complete answer within %1 ms").arg(timeoutMs));
    }
    HttpAnswer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply->readAll();
    // Compares the header's bytes, which orders dates of the form YYYY-MM-DD correctly; a missing
    // header is empty, compares below and gives false.
    answer.echoesApiVersion = reply->rawHeader("x-supabase-api-version") >= QByteArrayLiteral("2024-01-01");
    const QString failure = reply->errorString();
    const bool timedOut = reply->error() == QNetworkReply::OperationCanceledError
                          || reply->error() == QNetworkReply::TimeoutError;
    reply->deleteLater();
    // Status 0 means no HTTP answer came at all, so it becomes "timeout" for a cancelled or
    // timed-out reply and "network" otherwise. Any real status, including 4xx and 5xx, is returned
    // for the caller to judge.
    if (answer.status == 0)
        throw BackendError(0, timedOut ? QStringLiteral("timeout") : QStringLiteral("network"), failure);
    co_return answer;
}

QCoro::Task<Json> BackendClient::authCall(QString path, QUrlQuery query, Json body, Bearer bearer)
{
    // Every auth call asks for the 2024-01-01 answer shape, so authErrorFrom can take the code
    // from "code" when the server echoes that version.
    auto sending = send("POST", QStringLiteral("/auth/v1") + path, query, toBody(body),
                        {{"X-Supabase-Api-Version", "2024-01-01"}}, kAuthTimeoutMs, bearer);
    const HttpAnswer answer = co_await std::move(sending);
    if (answer.status < 200 || answer.status >= 300)
        throw authErrorFrom(answer.status, answer.body, answer.echoesApiVersion);
    // An empty or blank body yields a null value rather than a parse error.
    if (answer.body.trimmed().isEmpty())
        co_return Json();
    Json json = parseOrDiscarded(answer.body);
    if (json.is_discarded())
        throw AuthError(answer.status, QStringLiteral("invalid_response"),
                        QStringLiteral("The authentication service gave an unreadable answer"));
    co_return json;
}

QCoro::Task<> BackendClient::adopt(BackendSession session)
{
    // Computed before the replacement: a refresh of the same user changes only the tokens and
    // emits no sessionChanged, while a first sign-in or a different user does emit it.
    const bool userChanged = !m_session || m_session->userId() != session.userId();
    m_session = std::move(session);
    // The timer is re-armed and the JSON is taken from the session just adopted before the signal,
    // since slots can run during the emit.
    scheduleRefresh();
    const QString stored = QString::fromStdString(m_session->toJson().dump());
    // A local copy of the shared pointer keeps the store alive across the await, even if the
    // client is destroyed meanwhile.
    std::shared_ptr<SecureStore> store = m_store;
    if (userChanged)
        emit sessionChanged();
    try {
        auto writing = store->write(kSessionKey, stored);
        co_await std::move(writing);
    } catch (const std::exception &e) {
        // The session still works for this run; it is just not remembered.
        qCWarning(lcBackend) << "The session could not be stored:" << e.what();
    }
}

QCoro::Task<> BackendClient::dropSession()
{
    // Only a real change emits sessionChanged; a drop while already signed out still removes the
    // stored copy.
    const bool hadSession = m_session.has_value();
    m_session.reset();
    // Stopping the timer keeps a pending refresh from firing for the session that was just
    // dropped.
    m_refreshTimer.stop();
    std::shared_ptr<SecureStore> store = m_store;
    if (hadSession)
        emit sessionChanged();
    try {
        auto removing = store->remove(kSessionKey);
        co_await std::move(removing);
    } catch (const std::exception &e) {
        qCWarning(lcBackend) << "The stored session could not be deleted:" << e.what();
    }
}

QCoro::Task<BackendClient::AuthAnswer> BackendClient::adoptAnswer(Json answer)
{
    AuthAnswer result;
    // Three shapes are handled. An answer with "access_token" becomes the adopted session; one
    // with only "id" is returned as a user with hasSession false; anything else returns an empty
    // user and no session.
    if (answer.is_object() && answer.contains("access_token")) {
        auto session = BackendSession::fromJson(answer, nowSeconds());
        // A token answer that fromJson cannot turn into a session is an error, not a signed-out
        // result.
        if (!session)
            throw AuthError(200, QStringLiteral("invalid_response"),
                            QStringLiteral("The authentication service gave an incomplete session"));
        result.user = session->user;
        result.hasSession = true;
        auto adopting = adopt(std::move(*session));
        co_await std::move(adopting);
    } else if (answer.is_object() && answer.contains("id")) {
        result.user = answer; // a bare user: the e-mail must be confirmed first
    }
    co_return result;
}

QCoro::Task<> BackendClient::restoreSession()
{
    std::shared_ptr<SecureStore> store = m_store;
    auto reading = store->read(kSessionKey);
    const std::optional<QString> stored = co_await std::move(reading);
    // Nothing stored: the client stays signed out and emits no signal.
    if (!stored)
        co_return;
    // Parsed without exceptions, so stored text that is not JSON does not throw here.
    auto session = BackendSession::fromJson(Json::parse(stored->toStdString(), nullptr, false), nowSeconds());
    if (!session) {
        qCWarning(lcBackend) << "The stored session is unreadable and is dropped";
        // Removing the unreadable entry keeps the next start from reading it again.
        auto dropping = dropSession();
        co_await std::move(dropping);
        co_return;
    }
    // Installed directly rather than through adopt, so the store is not rewritten with what was
    // just read; sessionChanged is emitted in every case.
    m_session = std::move(*session);
    scheduleRefresh();
    emit sessionChanged();
    // With more than a minute left, the timer set above handles the refresh. Otherwise the session
    // is refreshed now, for example one stored with 30 s left or one that expired while the
    // program was closed.
    if (m_session->expiresAt - nowSeconds() > 60)
        co_return;
    try {
        auto refreshing = refreshSession();
        co_await std::move(refreshing);
    } catch (const BackendError &e) {
        // A refused refresh has signed out; an unreachable backend keeps the session until it answers.
        qCInfo(lcBackend) << "The restored session could not be refreshed now:" << e.what();
    }
}

QCoro::Task<> BackendClient::refreshSession()
{
    QPointer<BackendClient> self(this);
    // Only one refresh runs at a time. A second caller waits for refreshSettled and then reports
    // only whether a session survived; it does not see the first caller's error.
    if (m_refreshing) {
        auto settled = qCoro(this, &BackendClient::refreshSettled);
        co_await std::move(settled);
        // The waiter throws a 401 session_not_found when the refresh it waited on ended the
        // session or the client is gone.
        if (!self || !m_session)
            throw AuthError(401, QStringLiteral("session_not_found"), QStringLiteral("Signed out"));
        co_return;
    }
    // Signed out: there is no refresh token to send.
    if (!m_session)
        throw AuthError(401, QStringLiteral("session_not_found"), QStringLiteral("Authenticated session required"));
    // Set before the first await and cleared below on every path where the client still exists;
    // the refreshSettled signal that follows wakes any waiters.
    m_refreshing = true;
    // The token the request is made with, kept so that later checks can tell whether the session
    // was replaced during the call.
    const QString usedToken = m_session->refreshToken;
    std::exception_ptr failure;
    bool refused = false;
    try {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("refresh_token"));
        // Bearer::None: the refresh token in the body is the credential, and the current access
        // token is not sent.
        auto calling = authCall(QStringLiteral("/token"), query, Json{{"refresh_token", usedToken.toStdString()}},
                                Bearer::None);
        Json answer = co_await std::move(calling);
        // The client was destroyed during the call, so there is nothing left to update.
        if (!self)
            co_return;
        // Only the session the refresh started from may be replaced (nobody signed in or out meanwhile).
        if (m_session && m_session->refreshToken == usedToken) {
            auto session = BackendSession::fromJson(answer, nowSeconds());
            if (!session)
                throw AuthError(200, QStringLiteral("invalid_response"),
                                QStringLiteral("The authentication service gave an incomplete session"));
            auto adopting = adopt(std::move(*session));
            co_await std::move(adopting);
        }
    } catch (const AuthError &e) {
        failure = std::current_exception();
        // Any 4xx answer counts as a refusal of the refresh token. 5xx answers, an invalid answer
        // with status 200, time-outs and network failures leave the session in place.
        refused = e.status() >= 400 && e.status() < 500;
        if (refused)
            qCInfo(lcBackend) << "The session was refused on refresh and ends:" << e.code();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // The session is dropped only if it is still the one the refresh started from, so a refusal
    // never signs out a user who signed in again during the call.
    if (refused && m_session && m_session->refreshToken == usedToken) {
        auto dropping = dropSession();
        co_await std::move(dropping);
        if (!self)
            co_return;
        // Emitted after the drop, so listeners see a signed-out client.
        emit sessionRefused();
        if (!self)
            co_return;
    }
    // Cleared before the rethrow, so the next call can refresh again and the waiters wake even
    // when this refresh failed.
    m_refreshing = false;
    emit refreshSettled();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> BackendClient::ensureFresh()
{
    // Signed out, or outside the margin: no refresh is made.
    if (!isExpiring())
        co_return;
    // Only BackendError is logged and dropped here; an exception of any other kind reaches the
    // caller of restCall or invokeFunction.
    try {
        auto refreshing = refreshSession();
        co_await std::move(refreshing);
    } catch (const BackendError &e) {
        // The call goes out with the current token (or the key once signed out) and the backend decides.
        qCInfo(lcBackend) << "Token refresh before a call failed:" << e.what();
    }
}

QCoro::Task<BackendClient::HttpAnswer> BackendClient::restCall(QByteArray method, QString path, QUrlQuery query,
                                                               QByteArray body,
                                                               QList<QPair<QByteArray, QByteArray>> headers,
                                                               int timeoutMs)
{
    QPointer<BackendClient> self(this);
    auto freshening = ensureFresh();
    co_await std::move(freshening);
    // The client may be gone after the await, so it is not touched then.
    if (!self)
        throw BackendError(0, QStringLiteral("closed"), QStringLiteral("The backend client was closed"));
    auto sending = send(method, path, query, body, headers, timeoutMs, Bearer::SessionOrKey);
    HttpAnswer answer = co_await std::move(sending);
    // Only a 401 while signed in is considered for a retry; every other status, errors included,
    // goes back to the caller unchanged.
    if (answer.status != 401 || !self || !m_session)
        co_return answer;
    // An expired access token: refresh once and send again.
    const Json error = parseOrDiscarded(answer.body);
    // A 401 whose "code" does not start with PGRST30, or that has no such code, is returned as it
    // is.
    if (!jsonText(error, "code").startsWith(QStringLiteral("PGRST30")))
        co_return answer;
    // This refresh is not caught, so a failure reaches the caller instead of the first 401.
    auto refreshing = refreshSession();
    co_await std::move(refreshing);
    if (!self)
        throw BackendError(0, QStringLiteral("closed"), QStringLiteral("The backend client was closed"));
    // The request is sent only once more; a second 401 is returned to the caller.
    auto again = send(method, path, query, body, headers, timeoutMs, Bearer::SessionOrKey);
    answer = co_await std::move(again);
    co_return answer;
}

QCoro::Task<BackendClient::AuthAnswer> BackendClient::signUp(QString email, QString password, Json userMetadata)
{
    // Each sign-up makes a new verifier, replacing any earlier one, so only the latest sign-up's
    // code can be exchanged in this run.
    m_codeVerifier = newCodeVerifier();
    // The challenge is the SHA-256 of the verifier's ASCII text, base64url-encoded: 32 bytes give
    // 43 characters.
    const QByteArray challenge = QCryptographicHash::hash(m_codeVerifier.toLatin1(), QCryptographicHash::Sha256);
    // Metadata that is not an object is sent as {}, so "data" is always an object.
    Json body{{"email", email.toStdString()},
              {"password", password.toStdString()},
              {"data", userMetadata.is_object() ? userMetadata : Json::object()},
              {"code_challenge", base64Url(challenge).toStdString()},
              {"code_challenge_method", "s256"}};
    auto calling = authCall(QStringLiteral("/signup"), {}, std::move(body), Bearer::SessionOrKey);
    Json answer = co_await std::move(calling);
    auto adopting = adoptAnswer(std::move(answer));
    co_return co_await std::move(adopting);
}

QCoro::Task<BackendClient::AuthAnswer> BackendClient::signInWithPassword(QString email, QString password)
{
    QUrlQuery query;
    // A successful password answer goes through adoptAnswer, the same as sign-up's.
    query.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("password"));
    auto calling = authCall(QStringLiteral("/token"), query,
                            Json{{"email", email.toStdString()}, {"password", password.toStdString()}},
                            Bearer::SessionOrKey);
    Json answer = co_await std::move(calling);
    auto adopting = adoptAnswer(std::move(answer));
    co_return co_await std::move(adopting);
}

QCoro::Task<BackendClient::AuthAnswer> BackendClient::verifyOtp(QString tokenHash, QString type)
{
    // Verifies a token hash of the given type; a session in the answer is adopted the same way as
    // a sign-in.
    auto calling = authCall(QStringLiteral("/verify"), {},
                            Json{{"type", type.toStdString()}, {"token_hash", tokenHash.toStdString()}},
                            Bearer::SessionOrKey);
    Json answer = co_await std::move(calling);
    auto adopting = adoptAnswer(std::move(answer));
    co_return co_await std::move(adopting);
}

QCoro::Task<BackendClient::AuthAnswer> BackendClient::exchangeCodeForSession(QString authCode)
{
    // The verifier lives only in memory, so without a sign-up in this run the exchange is refused
    // locally with a 400.
    if (m_codeVerifier.isEmpty())
        throw AuthError(400, QStringLiteral("bad_code_verifier"),
                        QStringLiteral("No sign-up of this program is waiting for a code"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("pkce"));
    auto calling = authCall(QStringLiteral("/token"), query,
                            Json{{"auth_code", authCode.toStdString()},
                                 {"code_verifier", m_codeVerifier.toStdString()}},
                            Bearer::SessionOrKey);
    Json answer = co_await std::move(calling);
    // Cleared only after a successful answer: a failed exchange throws from authCall first and
    // leaves the verifier for another try.
    m_codeVerifier.clear();
    auto adopting = adoptAnswer(std::move(answer));
    co_return co_await std::move(adopting);
}

QCoro::Task<> BackendClient::signOut()
{
    // Already signed out: no request is made.
    if (!m_session)
        co_return;
    // Saved before the drop, which clears the session the token came from.
    const QString accessToken = m_session->accessToken;
    // The local sign-out comes first, so the program is signed out even when the backend cannot be
    // reached.
    auto dropping = dropSession();
    co_await std::move(dropping);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("scope"), QStringLiteral("local"));
    try {
        // Bearer::None because the session is already gone; the saved token is passed as an
        // explicit header instead.
        auto sending = send("POST", QStringLiteral("/auth/v1/logout"), query, {},
                            {{"X-Supabase-Api-Version", "2024-01-01"},
                             {"Authorization", "Bearer " + accessToken.toUtf8()}},
                            kAuthTimeoutMs, Bearer::None);
        const HttpAnswer answer = co_await std::move(sending);
        // 401, 403 and 404 are not logged; any other status of 400 or above is logged and
        // otherwise ignored.
        if (answer.status >= 400 && answer.status != 401 && answer.status != 403 && answer.status != 404)
            qCInfo(lcBackend) << "The backend did not end the session:" << answer.status;
    } catch (const BackendError &e) {
        // Signed out here all the same; the backend's session lapses with its token.
        qCInfo(lcBackend) << "The backend could not be told about the sign-out:" << e.what();
    }
}

QCoro::Task<Json> BackendClient::select(QString table, QString columns, QList<QPair<QString, QString>> equals,
                                        Rows rows, int timeoutMs)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("select"), columns);
    // Each pair becomes an equality filter, column=eq.value, with the value percent-encoded; for
    // example ("id", "a b") gives id=eq.a%20b.
    for (const auto &[column, value] : equals)
        query.addQueryItem(column, QStringLiteral("eq.") + QString::fromLatin1(QUrl::toPercentEncoding(value)));
    QList<QPair<QByteArray, QByteArray>> headers;
    // Single asks the server for a single object; every other mode asks for an array.
    if (rows == Rows::Single)
        headers.append(qMakePair(QByteArray("Accept"), QByteArray("application/vnd.pgrst.object+json")));
    else
        headers.append(qMakePair(QByteArray("Accept"), QByteArray("application/json")));
    auto calling = restCall("GET", QStringLiteral("/rest/v1/") + table, query, {}, headers, timeoutMs);
    const HttpAnswer answer = co_await std::move(calling);
    if (answer.status < 200 || answer.status >= 300)
        throw restErrorFrom(answer.status, answer.body);
    Json json = parseOrDiscarded(answer.body);
    if (json.is_discarded())
        throw BackendError(answer.status, QStringLiteral("invalid_response"),
                           QStringLiteral("The table read gave an unreadable answer"));
    // Every mode except MaybeSingle returns the parsed answer unchanged.
    if (rows != Rows::MaybeSingle)
        co_return json;
    // MaybeSingle is checked here: no rows give a null value and one row gives that row, while
    // more than one row, or an answer that is not an array, gives a 406 error with code PGRST116.
    if (!json.is_array() || json.size() > 1)
        throw BackendError(406, QStringLiteral("PGRST116"),
                           QStringLiteral("Cannot coerce the result to a single JSON object"));
    co_return json.empty() ? Json() : json.front();
}

QCoro::Task<Json> BackendClient::rpc(QString function, Json params, int timeoutMs)
{
    // Null params are sent as {}, so the body is never empty and always carries the JSON content
    // type.
    const QByteArray body = toBody(params.is_null() ? Json::object() : params);
    auto calling = restCall("POST", QStringLiteral("/rest/v1/rpc/") + function, {}, body, {}, timeoutMs);
    const HttpAnswer answer = co_await std::move(calling);
    if (answer.status < 200 || answer.status >= 300)
        throw restErrorFrom(answer.status, answer.body);
    // An empty or blank body yields null instead of a parse error.
    if (answer.body.trimmed().isEmpty())
        co_return Json();
    Json json = parseOrDiscarded(answer.body);
    if (json.is_discarded())
        throw BackendError(answer.status, QStringLiteral("invalid_response"),
                           QStringLiteral("The procedure gave an unreadable answer"));
    co_return json;
}

// Refreshes a token close to expiry first, like restCall, but has no retry on 401.
QCoro::Task<BackendClient::FunctionAnswer> BackendClient::invokeFunction(QString name, Json body, int timeoutMs)
{
    QPointer<BackendClient> self(this);
    auto freshening = ensureFresh();
    co_await std::move(freshening);
    if (!self)
        throw BackendError(0, QStringLiteral("closed"), QStringLiteral("The backend client was closed"));
    // Signed out, the function gets no Authorization: an opaque publishable key is no JWT.
    auto sending = send("POST", QStringLiteral("/functions/v1/") + name, {}, toBody(body), {}, timeoutMs,
                        Bearer::SessionOnly);
    const HttpAnswer answer = co_await std::move(sending);
    // The status and body are returned raw, with no error thrown for a failing status; the caller
    // judges both.
    co_return FunctionAnswer{answer.status, answer.body};
}

} // namespace marqen::backend
