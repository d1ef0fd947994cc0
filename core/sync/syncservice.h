#pragma once

#include "core/database/appdao.h"
#include "core/database/clouddao.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>

namespace marqen::services {
class ServiceRegistry;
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

public:
    struct Timing
    {
        int periodMs = 30000;
        int debounceMs = 750;
    };

    // Bound to the ledger open in the registry's DatabaseService now.
    explicit SyncService(services::ServiceRegistry &registry, QObject *parent = nullptr);
    SyncService(services::ServiceRegistry &registry, Timing timing, QObject *parent = nullptr);
    ~SyncService() override;

    [[nodiscard]] const SyncSummary &summary() const { return m_summary; }
    [[nodiscard]] qint64 pendingCount() const { return m_summary.pendingCount; }
    [[nodiscard]] QDateTime lastSyncedAt() const { return m_summary.lastSyncedAt.value_or(QDateTime()); }
    [[nodiscard]] bool syncing() const { return m_summary.syncing; }
    [[nodiscard]] QString error() const { return m_summary.error.value_or(QString()); }
    [[nodiscard]] bool hasError() const { return m_summary.hasError(); }
    [[nodiscard]] bool isClosed() const { return m_life->closed; }

    // Starts the triggers: the outbox counter, reconnects, resumes, the periodic timer, and one run right away.
    void start();
    // Stops every trigger; a run in flight ends at its next check without writing.
    void close();

    // One run. True when it completed; false when it did not start or failed (the failure is in the summary).
    QCoro::Task<bool> syncNow();

    // The message shown for a failed run.
    [[nodiscard]] static QString failureMessage(const std::exception &error);

signals:
    void summaryChanged();
    // A run ended; `completed` as syncNow gives it. For tools and tests that wait for background runs.
    void runFinished(bool completed);
    // A run has read the local ledger it will merge; what is written from now on waits for a later run.
    void localLedgerRead();

private:
    struct Life
    {
        bool closed = false;
    };

    struct CachedBaseline
    {
        db::CloudBaselineStamp stamp;
        std::shared_ptr<const nlohmann::ordered_json> data;
    };

    void publish(SyncSummary summary);
    void requestRun();

    services::ServiceRegistry &m_registry;
    Timing m_timing;
    std::shared_ptr<Life> m_life = std::make_shared<Life>();
    db::AppDao m_dao;
    db::CloudDao m_cloud;
    SyncSummary m_summary;
    std::optional<CachedBaseline> m_baselineCache;
    bool m_running = false;
    bool m_started = false;
    std::unique_ptr<db::LocalQueryStream> m_outboxCounter;
    QTimer m_periodic;
    QTimer m_debounce;
    QMetaObject::Connection m_reconnect;
    QMetaObject::Connection m_lifecycle;
};

} // namespace marqen::sync
