/*
 * Keeps the sign-in form's fields as notifying properties and runs its submit flow. startSubmit
 * launches the submit coroutine. Submit checks the email and password locally, then asks the auth
 * service to sign in or sign up. On acceptance it emits navigateReplaceAll with the service's
 * landing route; otherwise it shows the service's error as a notice. close only sets a flag, which
 * stops a late result from navigating.
 */
#include "features/auth/authcontroller.h"

#include "core/auth/authservice.h"
#include "core/settings/noticeservice.h"

#include <QPointer>

namespace marqen::auth {

AuthController::AuthController(AuthService &auth, settings::NoticeService &notices, QObject *parent)
    : QObject(parent)
    , m_auth(auth)
    , m_notices(notices)
{
}

void AuthController::setEmail(const QString &email)
{
    if (m_email == email)
        return;
    m_email = email;
    emit emailChanged();
}

void AuthController::setPassword(const QString &password)
{
    if (m_password == password)
        return;
    m_password = password;
    emit passwordChanged();
}

void AuthController::setBusinessName(const QString &name)
{
    if (m_businessName == name)
        return;
    m_businessName = name;
    emit businessNameChanged();
}

void AuthController::setSignUp(bool signUp)
{
    if (m_isSignUp == signUp)
        return;
    m_isSignUp = signUp;
    emit isSignUpChanged();
}

void AuthController::setObscurePassword(bool obscure)
{
    if (m_obscurePassword == obscure)
        return;
    m_obscurePassword = obscure;
    emit obscurePasswordChanged();
}

void AuthController::close()
{
    m_closed = true;
}

void AuthController::startSubmit()
{
    // The task is started and not kept, so submit's bool result is dropped on this QML path.
    [](QPointer<AuthController> controller) -> QCoro::Task<> {
        auto submitting = controller->submit();
        co_await std::move(submitting);
    }(this);
}

QCoro::Task<bool> AuthController::submit()
{
    // A press while the service is still loading returns false and shows no notice.
    if (m_auth.isLoading())
        co_return false;
    const QString email = m_email.trimmed();
    const QString password = m_password;
    // A minimal check: the trimmed email is non-empty and contains '@', and the password has at
    // least 6 characters, untrimmed.
    if (email.isEmpty() || !email.contains(QLatin1Char('@'))) {
        m_notices.showErrorSnack(kInvalidEmail);
        co_return false;
    }
    if (password.size() < 6) {
        m_notices.showErrorSnack(kShortPassword);
        co_return false;
    }

    // Guarded pointers show whether the controller or the service was destroyed during the awaits
    // below.
    QPointer<AuthController> self(this);
    QPointer<AuthService> auth(&m_auth);
    // Copied before awaiting, so switching the mode mid-request does not change how the answer is
    // read.
    const bool signUp = m_isSignUp;
    bool accepted = false;
    if (signUp) {
        const QString business = m_businessName.trimmed().isEmpty() ? kDefaultBusiness : m_businessName.trimmed();
        auto signingUp = m_auth.signUp(email, password, business);
        accepted = co_await std::move(signingUp);
    } else {
        auto signingIn = m_auth.signIn(email, password);
        accepted = co_await std::move(signingIn);
    }
    if (!self || !auth)
        co_return accepted;

    if (accepted) {
        auto resolving = auth->landingRoute();
        const QString route = co_await std::move(resolving);
        // Rechecked after the second await; m_closed keeps a screen that went away from
        // navigating.
        if (self && !m_closed)
            emit navigateReplaceAll(route);
        co_return true;
    }
    const std::optional<QString> &error = auth->errorMessage();
    // A sign-up error that begins with this fixed prefix is shown as a success notice, and the
    // form switches back to sign-in mode.
    if (signUp && error && error->startsWith(QStringLiteral("تم إنشاء الحساب"))) {
        m_notices.showSuccessSnack(*error);
        setSignUp(false);
        co_return false;
    }
    m_notices.showErrorSnack(error ? *error : kGenericFailure);
    co_return false;
}

} // namespace marqen::auth
