#pragma once

#include "core/auth/authservice.h"
#include "core/backend/supabaseservice.h"

#include <QPointer>

#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QString>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace marqen::auth {

// The code screen of the device-link sign-in: asks the backend for a link request, shows its QR code and
// verification code, polls it every 2 seconds and, once a signed-in phone approves, exchanges the one-time token
// for a session and adopts it as this device's account. The request's secret and the token hash stay in memory.
class DeviceLoginController final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool hasRequest READ hasRequest NOTIFY requestChanged)
    Q_PROPERTY(QString code READ code NOTIFY requestChanged)
    Q_PROPERTY(QString link READ link NOTIFY requestChanged)
    // The request identifier, which "نسخ كود الربط للإدخال يدويًا" copies.
    Q_PROPERTY(QString manualCode READ manualCode NOTIFY requestChanged)
    // The QR code of the link as a data URL an Image can show.
    Q_PROPERTY(QString qrDataUrl READ qrDataUrl NOTIFY requestChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(bool creating READ creating NOTIFY creatingChanged)
    Q_PROPERTY(bool polling READ polling NOTIFY pollingChanged)

public:
    static constexpr int kPollIntervalMs = 2000;
    static inline const QString kUnavailable =
        QStringLiteral("ربط الأجهزة غير متاح الآن. تأكد من اتصال الإنترنت وإعداد الخدمة.");
    static inline const QString kExpiredNewCode = QStringLiteral("انتهت صلاحية الرمز. أنشئ رمزًا جديدًا.");
    static inline const QString kExpired = QStringLiteral("انتهت صلاحية الرمز");
    static inline const QString kCompletionFailed = QStringLiteral("تعذر إكمال الدخول. أنشئ رمزًا جديدًا.");

    DeviceLoginController(backend::SupabaseService &supabase, AuthService &auth, QObject *parent = nullptr);
    ~DeviceLoginController() override;

    [[nodiscard]] bool hasRequest() const { return m_request.has_value(); }
    [[nodiscard]] QString code() const { return m_request ? m_request->code : QString(); }
    [[nodiscard]] QString link() const { return m_request ? m_request->link : QString(); }
    [[nodiscard]] QString manualCode() const { return m_request ? m_request->id : QString(); }
    [[nodiscard]] QImage qrImage() const;
    [[nodiscard]] QString qrDataUrl() const;
    [[nodiscard]] const QString &errorText() const { return m_errorText; }
    [[nodiscard]] bool creating() const { return m_creating; }
    [[nodiscard]] bool polling() const { return m_polling; }
    [[nodiscard]] bool isPollTimerActive() const { return m_timer.isActive(); }

    // The clock expiry is judged by (tests move it forward).
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }

    // On opening the screen and by "رمز جديد".
    QCoro::Task<> createRequest();
    Q_INVOKABLE void startCreate();
    // One poll tick.
    QCoro::Task<> poll();
    // Copies the request identifier to the clipboard.
    Q_INVOKABLE void copyManualCode() const;
    // The screen closes: stops polling and drops the request.
    Q_INVOKABLE void close();

signals:
    void requestChanged();
    void errorTextChanged();
    void creatingChanged();
    void pollingChanged();
    // The session was adopted: replace the whole navigation stack with this route.
    void navigateReplaceAll(const QString &route);

private:
    struct Request
    {
        QString id;
        QString secret; // a credential: memory only, never shown or logged
        QString code;
        QString link;
        QDateTime expiresAt;
    };

    void dropRequest();
    void stopPolling();
    void setError(const QString &text);
    void setCreating(bool creating);
    void setPolling(bool polling);

    QPointer<backend::SupabaseService> m_supabase;
    QPointer<AuthService> m_auth;
    std::optional<Request> m_request;
    quint64 m_generation = 0; // which request an answer belongs to
    QString m_errorText;
    bool m_creating = false;
    bool m_polling = false;
    bool m_closed = false;
    QTimer m_timer;
    std::function<QDateTime()> m_now;
};

} // namespace marqen::auth
