#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

namespace marqen::auth {
class AuthService;
}
namespace marqen::backup {
class DailyBackupService;
}
namespace marqen::settings {
class LocaleService;
}

namespace marqen::app {

// The account as the account menu and the "More" page show it, with the words for "nobody signed in".
class SessionSummary final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
    // The workspace name, or "الحساب".
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // The e-mail, or "غير مسجل" (account menu).
    Q_PROPERTY(QString menuEmail READ menuEmail NOTIFY changed)
    // The e-mail, or "دون تسجيل دخول" ("More" page).
    Q_PROPERTY(QString cardEmail READ cardEmail NOTIFY changed)
    // "آخر نسخة: 2025/03/07", or "لم تُرفع نسخة احتياطية".
    Q_PROPERTY(QString lastBackupText READ lastBackupText NOTIFY changed)

public:
    // Either service may be missing; the texts for nobody signed in and no backup are shown then.
    SessionSummary(auth::AuthService *auth, backup::DailyBackupService *backup, settings::LocaleService &locale,
                   QObject *parent = nullptr);

    [[nodiscard]] bool signedIn() const;
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString menuEmail() const;
    [[nodiscard]] QString cardEmail() const;
    [[nodiscard]] QString lastBackupText() const;

    [[nodiscard]] static QString lastBackupText(const QDateTime &lastBackupAt, bool arabic);

signals:
    void changed();

private:
    [[nodiscard]] bool arabic() const;

    QPointer<auth::AuthService> m_auth;
    QPointer<backup::DailyBackupService> m_backup;
    settings::LocaleService &m_locale;
};

} // namespace marqen::app
