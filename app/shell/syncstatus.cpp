/*
 * Reduces the current sync service's summary and the network reachability to one badge: a state,
 * an icon, a tooltip and a count. describe is a pure function of its Inputs. refresh gathers those
 * inputs from the services, passes them through describe, and emits changed only when the visible
 * badge differs. follow looks up the sync service in the registry again at construction and around
 * account switches, and rewires the summary connection to it. syncNow starts one run and posts a
 * success notice when the run completes.
 */
#include "app/shell/syncstatus.h"

#include "core/auth/authservice.h"
#include "core/network/connectivityservice.h"
#include "core/settings/localeservice.h"
#include "core/settings/noticeservice.h"
#include "core/sync/syncservice.h"
#include "startup/serviceregistry.h"

namespace marqen::app {

// The order of the rows decides the state: a run in progress beats an error, and an error beats
// every online or offline row, so a summary that is both syncing and failed shows Syncing.
SyncStatus::Badge SyncStatus::describe(const Inputs &in, const std::function<QString(const QString &)> &text)
{
    const QString count = QString::number(in.pendingCount);
    if (!in.hasService)
        return {State::Hidden, {}, {}, {}};
    if (in.syncing)
        return {State::Syncing, {}, text(QStringLiteral("status_syncing")), {}};
    if (in.hasError) {
        return {State::Failed, QStringLiteral("sync_problem"),
                text(QStringLiteral("status_sync_failed")) + QStringLiteral(": ") + in.error, {}};
    }
    if (in.online && in.pendingCount == 0 && !in.syncedSinceStart)
        return {State::NotYetSynced, QStringLiteral("cloud"), QStringLiteral("لم تتم المزامنة بعد"), {}};
    if (in.online && in.pendingCount == 0)
        return {State::Synced, QStringLiteral("cloud_done"), text(QStringLiteral("status_synced")), {}};
    // For example, online with 3 pending gives a tooltip of "3 " plus the pending text and a
    // countText of "3".
    if (in.online) {
        return {State::Pending, QStringLiteral("cloud_upload"),
                count + QLatin1Char(' ') + text(QStringLiteral("status_sync_pending")), count};
    }
    if (in.pendingCount == 0)
        return {State::Offline, QStringLiteral("cloud_off"), text(QStringLiteral("status_offline")), {}};
    // Offline with pending items leaves countText empty, so the count appears only in the tooltip,
    // as in "3 <pending> (<offline>)".
    return {State::OfflinePending, QStringLiteral("cloud_off"),
            count + QLatin1Char(' ') + text(QStringLiteral("status_sync_pending")) + QStringLiteral(" (")
                + text(QStringLiteral("status_offline")) + QLatin1Char(')'),
            {}};
}

SyncStatus::SyncStatus(startup::ServiceRegistry &registry, network::ConnectivityService &connectivity,
                       settings::LocaleService &locale, settings::NoticeService &notices, QObject *parent)
    : QObject(parent)
    , m_registry(registry)
    , m_connectivity(connectivity)
    , m_locale(locale)
    , m_notices(notices)
{
    connect(&m_connectivity, &network::ConnectivityService::isOnlineChanged, this, &SyncStatus::refresh);
    connect(&m_locale, &settings::LocaleService::localeChanged, this, &SyncStatus::refresh);
    // Without an auth service the badge follows only the sync service found at construction.
    if (auto *auth = m_registry.find<auth::AuthService>()) {
        // Each account has its own sync service: the old one goes before the switch, the new one comes after.
        connect(auth, &auth::AuthService::accountSwitching, this, &SyncStatus::follow);
        connect(auth, &auth::AuthService::accountSwitched, this, &SyncStatus::follow);
    }
    follow();
}

void SyncStatus::follow()
{
    // Drops the previous service's summary connection so that only the service found now drives
    // refresh; an empty connection is simply not disconnected.
    disconnect(m_summaryConnection);
    m_sync = m_registry.find<sync::SyncService>();
    if (m_sync) {
        m_summaryConnection = connect(m_sync, &sync::SyncService::summaryChanged, this, &SyncStatus::refresh);
        // The service may end without an account switch (the program closing); the badge then hides.
        connect(m_sync, &QObject::destroyed, this, &SyncStatus::refresh, Qt::UniqueConnection);
    }
    // Runs even when no service was found, which hides the badge.
    refresh();
}

void SyncStatus::refresh()
{
    Inputs in;
    in.online = m_connectivity.isOnline();
    // A closed service counts as none, so the badge hides.
    if (m_sync && !m_sync->isClosed()) {
        const sync::SyncSummary &summary = m_sync->summary();
        in.hasService = true;
        in.syncing = summary.syncing;
        in.hasError = summary.hasError();
        in.error = summary.error.value_or(QString());
        in.pendingCount = summary.pendingCount;
        in.syncedSinceStart = summary.lastSyncedAt.has_value();
    }
    Badge next = describe(in, [this](const QString &key) { return m_locale.text(key); });
    // The icon is not compared because each state always has the same icon in describe.
    if (next.state == m_badge.state && next.tooltip == m_badge.tooltip && next.countText == m_badge.countText)
        return;
    m_badge = std::move(next);
    emit changed();
}

void SyncStatus::syncNow()
{
    // The empty continuation lets the task run to its end without a caller awaiting it; the result
    // is dropped.
    QCoro::connect(runNow(), this, [](bool) {});
}

QCoro::Task<bool> SyncStatus::runNow()
{
    // Both pointers are taken before the await, because the badge or the service may be destroyed
    // while the run is pending.
    QPointer<SyncStatus> self(this);
    QPointer<sync::SyncService> service = m_sync;
    if (!service)
        co_return false;
    // The service is held from the start, so an account switch during the run still awaits the old
    // service's run.
    auto running = service->syncNow();
    const bool completed = co_await std::move(running);
    // The notice is reached through this, so it is posted only if the badge still exists after the
    // run.
    if (completed && self)
        m_notices.success(m_locale.text(QStringLiteral("action_refresh")), m_locale.text(QStringLiteral("status_synced")));
    co_return completed;
}

} // namespace marqen::app
