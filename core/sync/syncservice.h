#pragma once

#include "core/ledger/appdao.h"
#include "core/sync/clouddao.h"
#include "core/sync/syncconflict.h"
#include "core/sync/syncconflictmodel.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QString>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace marqen::backend {
class SupabaseService;
}
namespace marqen::ledger {
class DatabaseService;
}
namespace marqen::network {
class ConnectivityService;
}
namespace marqen::settings {
class SettingsStore;
}

namespace marqen::sync {

// What the screens show of synchronisation; replaced as a whole on every change.
struct SyncSummary
{
    std::int64_t pendingCount = 0;
    std::optional<QDateTime> lastSyncedAt;
    bool syncing = false;
    std::optional<QString> error;

    [[nodiscard]] bool hasError() const { return error && !error->isEmpty(); }
};

// Keeps the signed-in account's ledger the same on every device: each run merges the stored baseline, the local
// ledger and the cloud copy, writes the result locally and commits it with the revision it was based on. One
// instance per open ledger; it is closed and replaced whenever the account changes.
class SyncService final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qint64 pendingCount READ pendingCount NOTIFY summaryChanged)
    Q_PROPERTY(QDateTime lastSyncedAt READ lastSyncedAt NOTIFY summaryChanged)
    Q_PROPERTY(bool syncing READ syncing NOTIFY summaryChanged)
    Q_PROPERTY(QString error READ error NOTIFY summaryChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY summaryChanged)
    // The conflicts of the last run that failed on them, for the settings screen.
    Q_PROPERTY(marqen::sync::SyncConflictModel *conflicts READ conflicts CONSTANT)

public:
    // What asked for a run.
    enum class Trigger { StartUp, Periodic, Resume, Reconnect, OutboxChange, User };
    Q_ENUM(Trigger)
    // The two ways to settle a conflict, for QML.
    enum Choice { KeepMine = int(ConflictChoice::KeepMine), TakeCloud = int(ConflictChoice::TakeCloud) };
    Q_ENUM(Choice)

    struct Timing
    {
        int periodMs = 30000;
        int debounceMs = 750;
    };

    // What a run reads and talks to; each must outlive the service.
    struct Collaborators
    {
        // The ledger open in it now is the one this service keeps in step; it is not followed to another.
        ledger::DatabaseService &database;
        backend::SupabaseService &supabase;
        network::ConnectivityService &connectivity;
        settings::SettingsStore &settings;
    };

    explicit SyncService(Collaborators with, QObject *parent = nullptr);
    SyncService(Collaborators with, Timing timing, QObject *parent = nullptr);
    ~SyncService() override;

    [[nodiscard]] const SyncSummary &summary() const { return m_summary; }
    [[nodiscard]] qint64 pendingCount() const { return m_summary.pendingCount; }
    [[nodiscard]] QDateTime lastSyncedAt() const { return m_summary.lastSyncedAt.value_or(QDateTime()); }
    [[nodiscard]] bool syncing() const { return m_summary.syncing; }
    [[nodiscard]] QString error() const { return m_summary.error.value_or(QString()); }
    [[nodiscard]] bool hasError() const { return m_summary.hasError(); }
    [[nodiscard]] bool isClosed() const { return m_life->closed; }

    [[nodiscard]] SyncConflictModel *conflicts() { return &m_conflicts; }
    // The triggers of the latest runs this instance started (the last few), oldest first.
    [[nodiscard]] const QList<Trigger> &recentTriggers() const { return m_recentTriggers; }

    // Starts the triggers: the outbox counter, reconnects, resumes, the periodic timer, and one run as soon as
    // connectivity has its first answer (a run before it would only find the program offline).
    void start();
    // Stops every trigger; a run in flight ends at its next check without writing.
    void close();

    // One run. True when it completed; false when it did not start or failed (the failure is in the summary).
    QCoro::Task<bool> syncNow(Trigger trigger = Trigger::User);

    // Reads the stored conflicts into `conflicts`.
    QCoro::Task<> reloadConflicts();
    // Settles one stored conflict (none: all that are no money record) in one transaction, then runs; gives the
    // run's result. Throws StateError (money record, unknown id) without writing or running.
    QCoro::Task<bool> resolve(std::optional<QString> conflictId, ConflictChoice choice);
    // The same for the screen: failures arrive as resolveFailed.
    Q_INVOKABLE void resolve(const QString &conflictId, marqen::sync::SyncService::Choice choice);
    Q_INVOKABLE void resolveAll(marqen::sync::SyncService::Choice choice);

    // The message shown for a failed run.
    [[nodiscard]] static QString failureMessage(const std::exception &error);

signals:
    void summaryChanged();
    // A run ended; `completed` as syncNow gives it. For tools and tests that wait for background runs.
    void runFinished(bool completed);
    // A run has read the local ledger it will merge; what is written from now on waits for a later run.
    void localLedgerRead();
    // A run is starting, and what asked for it.
    void runStarted(marqen::sync::SyncService::Trigger trigger);
    // A settlement was refused (its message is the user's text).
    void resolveFailed(const QString &message);
    // Rows of this device gave way to a unique name or barcode of the cloud's; one text per renamed row.
    void clashesRenamed(const QStringList &messages);

private:
    struct Life
    {
        bool closed = false;
    };

    struct CachedBaseline
    {
        CloudBaselineStamp stamp;
        std::shared_ptr<const nlohmann::ordered_json> data;
    };

    struct Run;
    struct Baseline
    {
        std::optional<std::int64_t> revision;
        std::shared_ptr<const nlohmann::ordered_json> data; // none: no baseline yet
        std::int64_t dataVersion = 0;
    };
    struct LocalCopy
    {
        nlohmann::ordered_json snapshot;
        QStringList acknowledging; // the outbox rows this run carries
    };
    struct CloudCopy
    {
        bool exists = false;
        std::int64_t revision = 0;
        bool isBaseline = false; // the cloud has not moved since the baseline; `data` is left empty
        nlohmann::ordered_json data;
    };

    void publish(SyncSummary summary);
    void requestRun(Trigger trigger);
    void startResolving(std::optional<QString> conflictId, ConflictChoice choice);
    QCoro::Task<> recordConflicts(std::vector<SyncConflict> conflicts);

    // The stages of one run, in order; each checks the run is still valid after every await.
    QCoro::Task<> runStages(const Run &run);
    QCoro::Task<Baseline> readBaseline(const Run &run);
    QCoro::Task<LocalCopy> readLocal(const Run &run);
    QCoro::Task<CloudCopy> readCloud(const Run &run, const Baseline &baseline);
    QCoro::Task<std::int64_t> commit(const Run &run, const nlohmann::ordered_json &merged,
                                     std::int64_t expectedRevision);
    void saveBusinessProfile(const Run &run, const nlohmann::ordered_json &local,
                             const nlohmann::ordered_json &merged);

    QPointer<backend::SupabaseService> m_supabase;
    QPointer<network::ConnectivityService> m_connectivity;
    settings::SettingsStore &m_settings;
    Timing m_timing;
    std::shared_ptr<Life> m_life = std::make_shared<Life>();
    ledger::AppDao m_dao;
    CloudDao m_cloud;
    SyncSummary m_summary;
    std::optional<CachedBaseline> m_baselineCache;
    bool m_running = false;
    bool m_started = false;
    // Until the start-up run has been asked for, the other automatic triggers wait for it: it carries their work.
    bool m_startUpAwaited = false;
    std::unique_ptr<ledger::LocalQueryStream> m_outboxCounter;
    QTimer m_periodic;
    QTimer m_debounce;
    QMetaObject::Connection m_reconnect;
    QMetaObject::Connection m_lifecycle;
    QMetaObject::Connection m_firstAnswer;
    SyncConflictModel m_conflicts;
    QList<Trigger> m_recentTriggers;
};

} // namespace marqen::sync
