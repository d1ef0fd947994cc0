/*
 * Turns the sign-in state, the time of the last backup and the language into the account texts.
 * Every getter reads the services each time it is called and nothing is cached, so after the
 * single changed signal every property reads fresh values. The QPointer members become null once
 * their service is destroyed, so a service that has gone reads like one that was never given.
 */
#include "app/shell/sessionsummary.h"

#include "app/designrules.h"
#include "app/shell/frametexts.h"
#include "core/auth/authservice.h"
#include "core/backup/dailybackupservice.h"
#include "core/settings/localeservice.h"

namespace marqen::app {

SessionSummary::SessionSummary(auth::AuthService *auth, backup::DailyBackupService *backup,
                               settings::LocaleService &locale, QObject *parent)
    : QObject(parent)
    , m_auth(auth)
    , m_backup(backup)
    , m_locale(locale)
{
    // Only a service that is present is connected; a missing service never changes, so its fixed
    // fallback text stands.
    if (m_auth)
        connect(m_auth, &auth::AuthService::sessionChanged, this, &SessionSummary::changed);
    if (m_backup)
        connect(m_backup, &backup::DailyBackupService::lastBackupAtChanged, this, &SessionSummary::changed);
    // The locale is always connected because every text picks its language through arabic() when
    // it is read.
    connect(&m_locale, &settings::LocaleService::localeChanged, this, &SessionSummary::changed);
}

bool SessionSummary::arabic() const
{
    return m_locale.isArabic();
}

bool SessionSummary::signedIn() const
{
    return m_auth && m_auth->isAuthenticated();
}

QString SessionSummary::title() const
{
    if (!signedIn())
        return FrameTexts::text(QStringLiteral("account"), arabic());
    const QString name = m_auth->workspaceName();
    // A signed-in workspace with an empty name falls back to the same title as being signed out.
    return name.isEmpty() ? FrameTexts::text(QStringLiteral("account"), arabic()) : name;
}

QString SessionSummary::menuEmail() const
{
    return signedIn() ? m_auth->email() : FrameTexts::text(QStringLiteral("not_signed_in"), arabic());
}

QString SessionSummary::cardEmail() const
{
    return signedIn() ? m_auth->email() : FrameTexts::text(QStringLiteral("without_sign_in"), arabic());
}

QString SessionSummary::lastBackupText() const
{
    // A missing backup service passes an invalid QDateTime, which reads the same as never having
    // backed up.
    return lastBackupText(m_backup ? m_backup->lastBackupAt() : QDateTime(), arabic());
}

QString SessionSummary::lastBackupText(const QDateTime &lastBackupAt, bool arabic)
{
    if (!lastBackupAt.isValid())
        return FrameTexts::text(QStringLiteral("no_backup"), arabic);
    // The shared date format, kept left to right inside Arabic text.
    const QString date = DesignRules::designDate(lastBackupAt.toLocalTime().date());
    // The label keeps the text's direction; only the date sits between U+2066 and U+2069.
    return FrameTexts::text(QStringLiteral("last_backup"), arabic) + QChar(0x2066) + date + QChar(0x2069);
}

} // namespace marqen::app
