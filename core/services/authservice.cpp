/*
 * Runs sign-in, sign-up and sign-out against the backend client and mirrors each outcome in the
 * loading, error and session state. A successful authentication goes through acceptServerSession.
 * That step switches the local ledger to the user's account, refreshes the session from the client
 * and registers the business. Account changes are wrapped in accountSwitching and accountSwitched
 * signals, and sign-out switches the ledger with no account id. Each coroutine holds a QPointer to
 * the service and stops touching its state once the service is gone.
 */
#include "core/services/authservice.h"

#include "core/services/adminrepository.h"
#include "core/services/authdestination.h"
#include "core/services/backenderror.h"
#include "core/services/databaseservice.h"
#include "core/services/supabaseservice.h"
#include "core/utils/errors.h"

#include <QLoggingCategory>
#include <QPointer>

Q_DECLARE_LOGGING_CATEGORY(lcAuth)

namespace marqen::services {

namespace {

// Maps the backend's refusal codes to the messages shown to the user; any other code gets the
// general message.
QString signInRefusal(const QString &code)
{
    if (code == u"invalid_credentials")
        return QStringLiteral("البريد أو كلمة المرور غير صحيحة");
    if (code == u"email_not_confirmed")
        return QStringLiteral("أكد البريد الإلكتروني قبل تسجيل الدخول");
    return QStringLiteral("تعذر تسجيل الدخول. راجع البيانات وحاول مرة أخرى");
}

QString signUpRefusal(const QString &code)
{
    if (code == u"user_already_exists")
        return QStringLiteral("هذا البريد مسجل بالفعل. استخدم تسجيل الدخول.");
    if (code == u"over_email_send_rate_limit")
        return QStringLiteral("تم إرسال طلبات كثيرة. انتظر قليلًا قبل المحاولة.");
    return QStringLiteral("تعذر إنشاء الحساب. راجع البريد وكلمة المرور واتصال الإنترنت.");
}

// The client after one set-up attempt, or nullptr.
QCoro::Task<QPointer<BackendClient>> initializedClient(ServiceRegistry *registry)
{
    // ensureInitialized may destroy the service while it is awaited, so the QPointer is checked
    // again afterwards.
    QPointer<SupabaseService> supabase = registry->find<SupabaseService>();
    if (!supabase)
        co_return QPointer<BackendClient>();
    auto initializing = supabase->ensureInitialized();
    co_await std::move(initializing);
    co_return supabase ? QPointer<BackendClient>(supabase->client()) : QPointer<BackendClient>();
}

QCoro::Task<bool> isAdministrator(ServiceRegistry *registry)
{
    AdminRepository repository(*registry);
    auto testing = repository.isAdmin();
    co_return co_await std::move(testing);
}

} // namespace

AuthService::AuthService(ServiceRegistry &registry, QObject *parent)
    : QObject(parent)
    , m_registry(registry)
{
}

// Takes the session from the client's current user; a missing service, client or user clears it.
void AuthService::restore()
{
    auto *supabase = m_registry.find<SupabaseService>();
    const BackendClient *client = supabase ? supabase->client() : nullptr;
    const auto user = client ? client->currentUser() : std::nullopt;
    setSession(user ? std::optional(UserSession::fromUser(*user)) : std::nullopt);
}

QCoro::Task<bool> AuthService::signIn(QString email, QString password)
{
    QPointer<AuthService> self(this);
    // The old error is cleared and loading is set before the first await, so progress shows at
    // once.
    setError(std::nullopt);
    setLoading(true);
    bool accepted = false;
    std::optional<QString> failure;
    try {
        auto initializing = initializedClient(&m_registry);
        QPointer<BackendClient> client = co_await std::move(initializing);
        if (!client) {
            failure = kInitFailedMessage;
        } else {
            // The email is trimmed and lowercased; the password is passed unchanged.
            auto signingIn = client->signInWithPassword(email.trimmed().toLower(), password);
            const BackendClient::AuthAnswer answer = co_await std::move(signingIn);
            if (!self)
                co_return false;
            if (answer.user) {
                auto accepting = acceptServerSession();
                co_await std::move(accepting);
                accepted = true;
            } else {
                // An answer with no user and no AuthError gets the set-up failure message.
                failure = kInitFailedMessage;
            }
        }
    } catch (const AuthError &e) {
        // AuthError is matched first, so its code picks the message; other standard exceptions are
        // logged and reported with the connection message.
        failure = signInRefusal(e.code());
    } catch (const std::exception &e) {
        qCInfo(lcAuth) << "Sign-in failed:" << e.what();
        failure = kConnectionMessage;
    }
    if (!self)
        co_return false;
    if (failure)
        setError(failure);
    setLoading(false);
    co_return accepted;
}

QCoro::Task<bool> AuthService::signUp(QString email, QString password, QString businessName)
{
    QPointer<AuthService> self(this);
    setError(std::nullopt);
    setLoading(true);
    bool accepted = false;
    std::optional<QString> failure;
    try {
        auto initializing = initializedClient(&m_registry);
        QPointer<BackendClient> client = co_await std::move(initializing);
        if (!client) {
            failure = kInitFailedMessage;
        } else {
            auto signingUp = client->signUp(email.trimmed().toLower(), password,
                                            {{"workspace_name", businessName.toStdString()}});
            const BackendClient::AuthAnswer answer = co_await std::move(signingUp);
            if (!self)
                co_return false;
            // A user without a session is not accepted; the confirmation notice is set as the
            // error text instead.
            if (!answer.user) {
                failure = kInitFailedMessage;
            } else if (answer.hasSession) {
                auto accepting = acceptServerSession();
                co_await std::move(accepting);
                accepted = true;
            } else {
                failure = kConfirmEmailNotice;
            }
        }
    } catch (const AuthError &e) {
        failure = signUpRefusal(e.code());
    } catch (const std::exception &e) {
        qCInfo(lcAuth) << "Sign-up failed:" << e.what();
        failure = kConnectionMessage;
    }
    if (!self)
        co_return false;
    if (failure)
        setError(failure);
    setLoading(false);
    co_return accepted;
}

QCoro::Task<> AuthService::acceptServerSession()
{
    QPointer<AuthService> self(this);
    auto *supabase = m_registry.find<SupabaseService>();
    const BackendClient *client = supabase ? supabase->client() : nullptr;
    const auto user = client ? client->currentUser() : std::nullopt;
    // Requires the client to hold a user already; both sign-in paths call this only after the
    // answer carried one.
    if (!user)
        throw StateError("Authenticated session required");
    const QString userId = UserSession::fromUser(*user).userId;

    // The ledger switch is skipped when no DatabaseService is registered.
    if (m_registry.find<DatabaseService>()) {
        auto switching = switchLedger(userId);
        co_await std::move(switching);
        if (!self)
            co_return;
    }
    // restore runs after the switch, so sessionChanged follows accountSwitched.
    restore();

    // Looked up again, because the switch awaited in between.
    supabase = m_registry.find<SupabaseService>();
    QPointer<BackendClient> backend = supabase ? supabase->client() : nullptr;
    if (!backend)
        co_return;
    // Falls back to a fixed business name when restore produced no session.
    const QString business = m_session ? m_session->workspaceName : QStringLiteral("مارقن");
    try {
        // Safe to repeat; its answer and failures change nothing here.
        auto registering = backend->rpc(QStringLiteral("marqen_register"), {{"business", business.toStdString()}});
        co_await std::move(registering);
    } catch (const std::exception &e) {
        qCInfo(lcAuth) << "Registering the business failed:" << e.what();
    }
}

QCoro::Task<> AuthService::signOut()
{
    QPointer<AuthService> self(this);
    setError(std::nullopt);
    setLoading(true);
    // The backend sign-out, clearing the stored session and the ledger switch run in that order.
    // Any failure resets loading and is rethrown, leaving the session as it was.
    try {
        QPointer<SupabaseService> supabase = m_registry.find<SupabaseService>();
        if (supabase && supabase->client()) {
            auto signingOut = supabase->client()->signOut();
            co_await std::move(signingOut);
        }
        if (supabase) {
            auto clearing = supabase->clearSecureSession();
            co_await std::move(clearing);
        }
        if (self && m_registry.find<DatabaseService>()) {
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
    // AuthDestination gets a callable that starts a new administrator check each time it is
    // called.
    AuthDestination destination([registry = &m_registry] { return isAdministrator(registry); });
    auto resolving = destination.resolve();
    co_return co_await std::move(resolving);
}

QCoro::Task<> AuthService::switchLedger(std::optional<QString> accountId)
{
    QPointer<AuthService> self(this);
    // The sync service is closed before the database changes, so none of its writes reaches another account.
    emit accountSwitching();
    if (!self)
        co_return;
    // get rather than find, because both callers first check that a DatabaseService is registered.
    auto &database = m_registry.get<DatabaseService>();
    auto switching = database.switchAccount(std::move(accountId));
    co_await std::move(switching);
    if (self)
        emit accountSwitched();
}

void AuthService::setLoading(bool loading)
{
    // Equal values emit nothing, so repeated calls from the flows above send no duplicate signals;
    // setError and setSession follow the same rule.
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

} // namespace marqen::services
