#pragma once

#include "core/auth/usersession.h"
#include "core/backend/backendclient.h"
#include "core/backend/supabaseservice.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace marqen::ledger {
class DatabaseService;
}

namespace marqen::auth {

// Sign-in, sign-up, session restore and sign-out. Every accepted session and every sign-out switches the open
// ledger to the account's own file, so that one account's ledger never mixes with another's.
class AuthService final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isAuthenticated READ isAuthenticated NOTIFY sessionChanged)
    Q_PROPERTY(QString userId READ userId NOTIFY sessionChanged)
    Q_PROPERTY(QString email READ email NOTIFY sessionChanged)
    Q_PROPERTY(QString workspaceName READ workspaceName NOTIFY sessionChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString errorMessage READ errorText NOTIFY errorMessageChanged)

public:
    static inline const QString kInitFailedMessage =
        QStringLiteral("تعذر تهيئة خدمة الحساب. تأكد من اتصال الإنترنت واستعمال آخر إصدار.");
    static inline const QString kConnectionMessage =
        QStringLiteral("تعذر الاتصال بخدمة الحساب. تحقق من الإنترنت وحاول مرة أخرى");
    static inline const QString kConfirmEmailNotice = QStringLiteral("تم إنشاء الحساب. أكّد بريدك الإلكتروني ثم سجّل الدخول");

    AuthService(backend::SupabaseService &supabase, ledger::DatabaseService &database, QObject *parent = nullptr);

    [[nodiscard]] const std::optional<UserSession> &session() const { return m_session; }
    [[nodiscard]] bool isAuthenticated() const { return m_session.has_value(); }
    [[nodiscard]] QString userId() const { return m_session ? m_session->userId : QString(); }
    [[nodiscard]] QString email() const { return m_session ? m_session->email : QString(); }
    [[nodiscard]] QString workspaceName() const { return m_session ? m_session->workspaceName : QString(); }
    [[nodiscard]] bool isLoading() const { return m_isLoading; }
    [[nodiscard]] const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    [[nodiscard]] QString errorText() const { return m_errorMessage.value_or(QString()); }

    // The start hook: the session of the backend client's current user, or none.
    void restore();

    // True when a session was accepted; otherwise false with errorMessage set. Never throws.
    QCoro::Task<bool> signIn(QString email, QString password);
    QCoro::Task<bool> signUp(QString email, QString password, QString businessName);
    // Adopts the backend client's current session as the program's account: switches the ledger, restores the
    // session and registers the business. Throws StateError "Authenticated session required" without a user.
    QCoro::Task<> acceptServerSession();
    // Ends the session here and on the backend and reopens the shared ledger. Errors reach the caller.
    QCoro::Task<> signOut();
    // "/admin" for administrators, "/home" otherwise (also when the test fails).
    QCoro::Task<QString> landingRoute();

signals:
    void sessionChanged();
    void isLoadingChanged();
    void errorMessageChanged();
    // The sync service of the old ledger is deleted here, before the database is switched…
    void accountSwitching();
    // …and a new one, bound to the new ledger, is created and registered here.
    void accountSwitched();
    // The backend ended the session by itself (a refused refresh): the program is signed out and the shared
    // ledger is open. The window goes to "/auth/login" on it.
    void sessionExpired();

private:
    // Sign-in and sign-up: set up the client, make the call, adopt the session it opened.
    QCoro::Task<bool> authenticate(std::function<QCoro::Task<backend::BackendClient::AuthAnswer>(backend::BackendClient &)> call,
                                   QString (*refusal)(const QString &code));
    QCoro::Task<> switchLedger(std::optional<QString> accountId);
    // The client dropped its session without a sign-out of ours: sign out here too.
    QCoro::Task<> followDroppedSession();
    void setLoading(bool loading);
    void setError(std::optional<QString> message);
    void setSession(std::optional<UserSession> session);

    QPointer<backend::SupabaseService> m_supabase;
    ledger::DatabaseService &m_database;
    std::optional<UserSession> m_session;
    bool m_isLoading = false;
    bool m_followingDrop = false;
    std::optional<QString> m_errorMessage;
};

} // namespace marqen::auth
