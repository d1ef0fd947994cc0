#pragma once

#include "core/backend/supabaseservice.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

namespace marqen::settings {
class NoticeService;
}

namespace marqen::auth {

// The approval screen on a signed-in device: inspects a link request by its identifier or its whole link, shows
// who asks and the verification code, and approves once the user confirmed that the codes match.
class DeviceApprovalController final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString input READ input WRITE setInput NOTIFY inputChanged)
    Q_PROPERTY(bool hasInfo READ hasInfo NOTIFY infoChanged)
    Q_PROPERTY(QString requestEmail READ requestEmail NOTIFY infoChanged)
    Q_PROPERTY(QString requestCode READ requestCode NOTIFY infoChanged)
    Q_PROPERTY(QString browser READ browser NOTIFY infoChanged)
    Q_PROPERTY(bool confirmed READ confirmed WRITE setConfirmed NOTIFY confirmedChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(bool canApprove READ canApprove NOTIFY canApproveChanged)

public:
    static inline const QString kInspectFailed = QStringLiteral(
        "تعذر فحص الرمز. تأكد أنك مسجل الدخول على هذا الهاتف وأن الرمز لم تنتهِ صلاحيته.");
    static inline const QString kApproveFailed = QStringLiteral("تعذرت الموافقة. جرّب رمزًا جديدًا.");
    static inline const QString kApproved = QStringLiteral("تمت الموافقة على دخول المتصفح");
    static inline const QString kApprovedTitle = QStringLiteral("ربط الجهاز");

    // `initialInput`: the text the screen was opened with (empty from the settings screen).
    DeviceApprovalController(settings::NoticeService &notices, backend::SupabaseService &supabase,
                             QString initialInput = {}, QObject *parent = nullptr);

    // The request identifier in a pasted text: the link's "challenge" parameter, else the whole trimmed text.
    [[nodiscard]] static QString requestIdFrom(const QString &input);

    [[nodiscard]] const QString &input() const { return m_input; }
    [[nodiscard]] bool hasInfo() const { return m_hasInfo; }
    [[nodiscard]] const QString &requestEmail() const { return m_email; }
    [[nodiscard]] const QString &requestCode() const { return m_code; }
    [[nodiscard]] const QString &browser() const { return m_browser; }
    [[nodiscard]] const QString &inspectedId() const { return m_inspectedId; }
    [[nodiscard]] bool confirmed() const { return m_confirmed; }
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] const QString &errorText() const { return m_errorText; }
    [[nodiscard]] bool canApprove() const { return m_hasInfo && m_confirmed && !m_busy; }

    void setInput(const QString &input);
    void setConfirmed(bool confirmed);

    // On opening with a non-empty text: inspects it at once.
    Q_INVOKABLE void open();
    // "فحص الرمز".
    QCoro::Task<> inspect();
    Q_INVOKABLE void startInspect();
    // "الموافقة على الدخول"; true when the backend approved (the screen then closes).
    QCoro::Task<bool> approve();
    Q_INVOKABLE void startApprove();

signals:
    void inputChanged();
    void infoChanged();
    void confirmedChanged();
    void busyChanged();
    void errorTextChanged();
    void canApproveChanged();
    void closeRequested();

private:
    void setBusy(bool busy);
    void setError(const QString &text);
    void setInfo(bool hasInfo, QString email, QString code, QString browser);

    settings::NoticeService &m_notices;
    backend::SupabaseService &m_supabase;
    QString m_input;
    bool m_hasInfo = false;
    QString m_email;
    QString m_code;
    QString m_browser;
    QString m_inspectedId;
    bool m_confirmed = false;
    bool m_busy = false;
    QString m_errorText;
};

} // namespace marqen::auth
