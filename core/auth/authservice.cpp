/*
 * Keeps the signed-in session, the loading flag and the error message that screens observe, and
 * emits a change signal only when a value really changes. Sign-in and sign-up share authenticate.
 * It initialises the backend client, makes the call, turns refusals into Arabic messages, and on
 * success switches the ledger to the account before publishing the session. Sign-out, and a
 * session the backend refuses, clear the secure session and switch to the ledger of no account.
 * Because the object can be destroyed while a coroutine waits, each step after an await first
 * checks a QPointer to itself.
 */
#include "core/auth/authservice.h"

#include "core/auth/adminrepository.h"
#include "core/auth/authdestination.h"
#include "core/backend/backenderror.h"
#include "core/ledger/databaseservice.h"
#include "core/backend/supabaseservice.h"
#include "core/base/errors.h"

#include <QLoggingCategory>
#include <QPointer>

Q_DECLARE_LOGGING_CATEGORY(lcAuth)

namespace marqen::auth {

using backend::AuthError;
using backend::BackendClient;
using backend::SupabaseService;
using ledger::DatabaseService;

namespace {

// Maps backend sign-in error codes to Arabic user messages; an unknown code gets the generic one.
QString signInRefusal(const QString &code)
{
    if (code == u"invalid_credentials")
        return QStringLiteral("البريد أو كلمة المرور غير صحيحة");
    if (code == u"email_not_confirmed")
        return QStringLiteral("أكد البريد الإلكتروني قبل تسجيل الدخول");
    return QStringLiteral("تعذر تسجيل الدخول. راجع البيانات وحاول مرة أخرى");
}

// Same mapping for sign-up error codes, with its own generic fallback.
QString signUpRefusal(const QString &code)
{
    if (code == u"user_already_exists")
        return QStringLiteral("هذا البريد مسجل بالفعل. استخدم تسجيل الدخول.");
    if (code == u"over_email_send_rate_limit")
        return QStringLiteral("تم إرسال طلبات كثيرة. انتظر قليلًا قبل المحاولة.");
    return QStringLiteral("تعذر إنشاء الحساب. راجع البريد وكلمة المرور واتصال الإنترنت.");
}

// The client after one set-up attempt, or nullptr.
QCoro::Task<QPointer<backend::BackendClient>> initializedClient(QPointer<backend::SupabaseService> supabase)
{
    if (!supabase)
        co_return QPointer<backend::BackendClient>();
    auto initializing = supabase->ensureInitialized();
    co_await std::move(initializing);
    // The service is checked again because it may have been destroyed during initialisation.
    co_return supabase ? QPointer<backend::BackendClient>(supabase->client()) : QPointer<backend::BackendClient>();
}

} // namespace

AuthService::AuthService(backend::SupabaseService &supabase, ledger::DatabaseService &database, QObject *parent)
    : QObject(parent)
    , m_supabase(&supabase)
    , m_database(database)
{
    // A refused refresh drops the session inside the client; the program must follow it at once, or screens and
    // services would go on as a user the backend no longer knows.
    connect(&supabase, &backend::SupabaseService::sessionRefused, this, [this] {
        const backend::BackendClient *client = m_supabase ? m_supabase->client() : nullptr;
        const bool dropped = client && !client->currentSession();
        // The slot acts only when the client has really lost its session, a session is still held
        // here, no sign-in or sign-out is running, and no drop is already being followed.
        if (!dropped || !m_session || m_isLoading || m_followingDrop)
            return;
        // Fire-and-forget: the coroutine is started and not awaited, and its failures are only
        // logged.
        [](QPointer<AuthService> self) -> QCoro::Task<> {
            try {
                auto following = self->followDroppedSession();
                co_await std::move(following);
            } catch (const std::exception &e) {
                qCWarning(lcAuth) << "Following the ended session failed:" << e.what();
            }
        }(this);
    });
}

// The session is cleared first, then the secure session, then the ledger switch. m_followingDrop
// blocks re-entry from further refusals. On failure the flag is reset and sessionExpired is still
// emitted before rethrowing, so screens never wait on a half-finished drop.
QCoro::Task<> AuthService::followDroppedSession()
{
    QPointer<AuthService> self(this);
    m_followingDrop = true;
    qCInfo(lcAuth) << "The backend ended the session; signing out here";
    // Nobody may act as the old user from here on, even while the ledger is being switched.
    setSession(std::nullopt);
    try {
        if (QPointer<backend::SupabaseService> supabase = m_supabase) {
            auto clearing = supabase->clearSecureSession();
            co_await std::move(clearing);
        }
        if (self) {
            auto switching = switchLedger(std::nullopt);
            co_await std::move(switching);
        }
    } catch (...) {
        if (self) {
            m_followingDrop = false;
            emit sessionExpired();
        }
        throw;
    }
    if (!self)
        co_return;
    m_followingDrop = false;
    emit sessionExpired();
}

void AuthService::restore()
{
    const backend::BackendClient *client = m_supabase ? m_supabase->client() : nullptr;
    const auto user = client ? client->currentUser() : std::nullopt;
    // Holds a session exactly when the client has a current user, and none otherwise.
    setSession(user ? std::optional(UserSession::fromUser(*user)) : std::nullopt);
}

QCoro::Task<bool> AuthService::signIn(QString email, QString password)
{
    auto signingIn = authenticate(
        [email = email.trimmed().toLower(), password](backend::BackendClient &client) {
            return client.signInWithPassword(email, password);
        },
        signInRefusal);
    co_return co_await std::move(signingIn);
}

QCoro::Task<bool> AuthService::signUp(QString email, QString password, QString businessName)
{
    auto signingUp = authenticate(
        [email = email.trimmed().toLower(), password, businessName](backend::BackendClient &client) {
            return client.signUp(email, password, {{"workspace_name", businessName.toStdString()}});
        },
        signUpRefusal);
    co_return co_await std::move(signingUp);
}

// Clears the error and sets loading, then maps each outcome to a message. No client or no user
// gives the init-failed message, and a user without a session gives the confirm-email notice. An
// AuthError uses refusal(code), and any other std::exception, including a StateError from
// acceptServerSession, gives the connection message. It returns false at once if this object is
// destroyed while waiting.
QCoro::Task<bool> AuthService::authenticate(std::function<QCoro::Task<backend::BackendClient::AuthAnswer>(backend::BackendClient &)> call,
                                            QString (*refusal)(const QString &code))
{
    QPointer<AuthService> self(this);
    setError(std::nullopt);
    setLoading(true);
    bool accepted = false;
    std::optional<QString> failure;
    try {
        auto initializing = initializedClient(m_supabase);
        QPointer<backend::BackendClient> client = co_await std::move(initializing);
        if (!self)
            co_return false;
        if (!client) {
            failure = kInitFailedMessage;
        } else {
            auto calling = call(*client);
            const backend::BackendClient::AuthAnswer answer = co_await std::move(calling);
            if (!self)
                co_return false;
            if (!answer.user) {
                failure = kInitFailedMessage;
            } else if (!answer.hasSession) {
                // Signed up, but the address must be confirmed before the first sign-in.
                failure = kConfirmEmailNotice;
            } else {
                auto accepting = acceptServerSession();
                co_await std::move(accepting);
                accepted = true;
            }
        }
    } catch (const backend::AuthError &e) {
        failure = refusal(e.code());
    } catch (const std::exception &e) {
        qCInfo(lcAuth) << "Authentication failed:" << e.what();
        failure = kConnectionMessage;
    }
    if (!self)
        co_return false;
    if (failure)
        setError(failure);
    setLoading(false);
    co_return accepted;
}

// The ledger is switched to the account before restore() publishes the session, so observers of
// sessionChanged already see that account's ledger.
QCoro::Task<> AuthService::acceptServerSession()
{
    QPointer<AuthService> self(this);
    const backend::BackendClient *client = m_supabase ? m_supabase->client() : nullptr;
    const auto user = client ? client->currentUser() : std::nullopt;
    if (!user)
        throw StateError("Authenticated session required");
    const QString userId = UserSession::fromUser(*user).userId;

    auto switching = switchLedger(userId);
    co_await std::move(switching);
    if (!self)
        co_return;
    restore();

    QPointer<backend::BackendClient> backend = m_supabase ? m_supabase->client() : nullptr;
    if (!backend)
        co_return;
    // Without a session, the registration uses the fallback business name.
    const QString business = m_session ? m_session->workspaceName : QStringLiteral("مارقن");
    try {
        // Safe to repeat; its answer and failures change nothing here.
        auto registering = backend->rpc(QStringLiteral("marqen_register"), {{"business", business.toStdString()}});
        co_await std::move(registering);
    } catch (const std::exception &e) {
        qCInfo(lcAuth) << "Registering the business failed:" << e.what();
    }
}

// Signs out on the backend, clears the stored session, switches to the no-account ledger and only
// then clears the session. Loading is reset on failure too, before the exception is rethrown.
QCoro::Task<> AuthService::signOut()
{
    QPointer<AuthService> self(this);
    setError(std::nullopt);
    setLoading(true);
    try {
        QPointer<backend::SupabaseService> supabase = m_supabase;
        if (supabase && supabase->client()) {
            auto signingOut = supabase->client()->signOut();
            co_await std::move(signingOut);
        }
        if (supabase) {
            auto clearing = supabase->clearSecureSession();
            co_await std::move(clearing);
        }
        if (self) {
            auto switching = switchLedger(std::nullopt);
            co_await std::move(switching);
        }
        if (self)
            setSession(std::nullopt);
    } catch (...) {
        if (self)
            setLoading(false);
        throw;
    }
    if (self)
        setLoading(false);
}

QCoro::Task<QString> AuthService::landingRoute()
{
    // The QPointer is captured by value, so the test answers false if the service is gone by the
    // time it runs.
    AuthDestination destination([supabase = m_supabase]() -> QCoro::Task<bool> {
        if (!supabase)
            co_return false;
        AdminRepository repository(*supabase);
        auto testing = repository.isAdmin();
        co_return co_await std::move(testing);
    });
    auto resolving = destination.resolve();
    co_return co_await std::move(resolving);
}

// Emits accountSwitching before the database changes and accountSwitched after. The second signal
// is skipped if this object was destroyed during the switch.
QCoro::Task<> AuthService::switchLedger(std::optional<QString> accountId)
{
    QPointer<AuthService> self(this);
    // The sync service is closed before the database changes, so none of its writes reaches another account.
    emit accountSwitching();
    if (!self)
        co_return;
    auto switching = m_database.switchAccount(std::move(accountId));
    co_await std::move(switching);
    if (self)
        emit accountSwitched();
}

void AuthService::setLoading(bool loading)
{
    // Emits only on a real change, so repeated calls do not re-notify screens.
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
}

void AuthService::setError(std::optional<QString> message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = std::move(message);
    emit errorMessageChanged();
}

void AuthService::setSession(std::optional<UserSession> session)
{
    if (m_session == session)
        return;
    m_session = std::move(session);
    emit sessionChanged();
}

} // namespace marqen::auth
