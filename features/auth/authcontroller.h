#pragma once

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

namespace marqen::auth {
class AuthService;
}
namespace marqen::settings {
class NoticeService;
}

namespace marqen::auth {

// The sign-in screen's state and its main button: sign in, or create an account in sign-up mode.
class AuthController final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString businessName READ businessName WRITE setBusinessName NOTIFY businessNameChanged)
    Q_PROPERTY(bool isSignUp READ isSignUp WRITE setSignUp NOTIFY isSignUpChanged)
    Q_PROPERTY(bool obscurePassword READ obscurePassword WRITE setObscurePassword NOTIFY obscurePasswordChanged)

public:
    static inline const QString kInvalidEmail = QStringLiteral("يرجى إدخال بريد إلكتروني صالح");
    static inline const QString kShortPassword = QStringLiteral("كلمة المرور يجب أن لا تقل عن 6 أحرف");
    static inline const QString kDefaultBusiness = QStringLiteral("متجري");
    static inline const QString kGenericFailure = QStringLiteral("تعذر إكمال الطلب. تحقق من البيانات وتأكيد البريد");

    AuthController(AuthService &auth, settings::NoticeService &notices, QObject *parent = nullptr);

    [[nodiscard]] const QString &email() const { return m_email; }
    [[nodiscard]] const QString &password() const { return m_password; }
    [[nodiscard]] const QString &businessName() const { return m_businessName; }
    [[nodiscard]] bool isSignUp() const { return m_isSignUp; }
    [[nodiscard]] bool obscurePassword() const { return m_obscurePassword; }

    void setEmail(const QString &email);
    void setPassword(const QString &password);
    void setBusinessName(const QString &name);
    void setSignUp(bool signUp);
    void setObscurePassword(bool obscure);
    Q_INVOKABLE void toggleMode() { setSignUp(!m_isSignUp); }
    Q_INVOKABLE void togglePasswordVisibility() { setObscurePassword(!m_obscurePassword); }

    // The main button. True when a session was accepted (then navigateReplaceAll has been emitted).
    QCoro::Task<bool> submit();
    Q_INVOKABLE void startSubmit();
    // The screen went away: a late outcome no longer navigates.
    void close();

signals:
    void emailChanged();
    void passwordChanged();
    void businessNameChanged();
    void isSignUpChanged();
    void obscurePasswordChanged();
    // Replace the whole navigation stack with this route.
    void navigateReplaceAll(const QString &route);

private:
    AuthService &m_auth;
    settings::NoticeService &m_notices;
    QString m_email;
    QString m_password;
    QString m_businessName;
    bool m_isSignUp = false;
    bool m_obscurePassword = true;
    bool m_closed = false;
};

} // namespace marqen::auth
