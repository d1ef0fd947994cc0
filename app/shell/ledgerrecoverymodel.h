#pragma once

#include "features/accounts/bilingualtexts.h"
#include "core/backup/backupimportplan.h"
#include "core/backup/ledgerrecovery.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace marqen::auth {
class AuthService;
}
namespace marqen::ledger {
class DatabaseService;
}
namespace marqen::network {
class ConnectivityService;
}
namespace marqen::settings {
class LocaleService;
class NoticeService;
class SettingsStore;
}
namespace marqen::sync {
class SyncService;
}

namespace marqen::app {

// The page the window shows over everything when the ledger it opened was damaged: what happened, where the
// damaged file was kept, and the three ways on (the account's cloud copy, signing in first when nobody is; a
// backup file, reviewed before it is imported; an empty ledger). It stays until one of them succeeds.
class LedgerRecoveryModel final : public marqen::app::LiveTexts
{
    Q_OBJECT
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(Step step READ step NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString explanation READ explanation NOTIFY changed)
    Q_PROPERTY(QString keptPath READ keptPath NOTIFY changed)
    // Where the damaged file was kept, in a line of the page; the path reads left to right inside Arabic.
    Q_PROPERTY(QString keptText READ keptText NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString reviewText READ reviewText NOTIFY changed)
    Q_PROPERTY(QString busyText READ busyText NOTIFY changed)
    // The cloud way's line under its title: the account it restores, or that signing in comes first.
    Q_PROPERTY(QString cloudDetail READ cloudDetail NOTIFY changed)

public:
    enum class Step { Choose, SignIn, Review, Working };
    Q_ENUM(Step)

    struct Services
    {
        ledger::DatabaseService &database;
        settings::SettingsStore &settings;
        settings::LocaleService &locale;
        auth::AuthService *auth = nullptr;
        network::ConnectivityService *connectivity = nullptr;
        settings::NoticeService *notices = nullptr;
        // The sync service of the ledger open now (it is replaced on every account switch).
        std::function<sync::SyncService *()> currentSync;
    };

    explicit LedgerRecoveryModel(Services services, QObject *parent = nullptr);

    [[nodiscard]] bool shown() const { return m_shown; }
    [[nodiscard]] Step step() const { return m_step; }
    [[nodiscard]] bool busy() const { return m_step == Step::Working; }
    [[nodiscard]] QString explanation() const;
    [[nodiscard]] QString keptPath() const { return m_keptPath; }
    [[nodiscard]] QString keptText() const;
    [[nodiscard]] QString errorText() const;
    [[nodiscard]] QString reviewText() const { return m_reviewText; }
    [[nodiscard]] QString busyText() const;
    [[nodiscard]] QString cloudDetail() const;

    // The rules, in words of one language.
    [[nodiscard]] static QString explanation(const QString &keptPath, bool arabic);
    // What the owner reads after a way on: a success notice, or why it did not happen.
    [[nodiscard]] static QString outcomeText(const backup::LedgerRecovery::Result &result, bool arabic);
    [[nodiscard]] static QString cloudDetail(const QString &signedInEmail, bool arabic);

    Q_INVOKABLE void restoreFromCloud();
    Q_INVOKABLE void signInAndRestore(const QString &email, const QString &password);
    Q_INVOKABLE void chooseBackup(const QUrl &file);
    Q_INVOKABLE void chooseBackupPath(const QString &path);
    Q_INVOKABLE void confirmImport();
    Q_INVOKABLE void startEmpty();
    // Back from signing in or from the review to the three ways.
    Q_INVOKABLE void back();

signals:
    void changed();
    // The owner signed in on the page: the window goes to that account's first screen.
    void navigate(const QString &route);

private:
    enum class Problem { None, Offline, Outcome, SignIn };

    void follow();
    void setStep(Step step);
    void fail(Problem problem, backup::LedgerRecovery::Result result = {});
    void finish(const backup::LedgerRecovery::Result &result);
    QCoro::Task<> restoring();
    QCoro::Task<> signingIn(QString email, QString password);
    QCoro::Task<> preparing(QByteArray text);
    QCoro::Task<> importing();

    Services m_services;
    bool m_shown = false;
    Step m_step = Step::Choose;
    QString m_keptPath;
    // The ledger the page was opened for; signing in opens another one, whose note this is not.
    QString m_ledgerPath;
    bool m_signedInHere = false;
    Problem m_problem = Problem::None;
    backup::LedgerRecovery::Result m_failure;
    QString m_signInError;
    QString m_reviewText;
    std::optional<backup::BackupImportPlan> m_plan;
    bool m_importing = false;
};

} // namespace marqen::app
