/*
 * Syncs this device's ledger with the account's single cloud row. A run reads the stored baseline,
 * exports the local ledger and reads the cloud copy, then merges the three. It applies the merge
 * locally, commits it with the expected revision, saves the shop profile, and stores the new
 * baseline together with the outbox acknowledgements. Timers, outbox changes, resume, reconnect,
 * start-up and the user start runs; m_running lets only one proceed at a time. After each await a
 * Run check throws RunAbandoned once the service has closed or the signed-in user has changed.
 */
#include "core/sync/syncservice.h"

#include "core/network/connectivityservice.h"
#include "core/backend/backendclient.h"
#include "core/settings/businessprofile.h"
#include "core/ledger/databaseservice.h"
#include "core/ledger/ledgerquarantine.h"
#include "core/settings/settingsstore.h"
#include "core/backend/supabaseservice.h"
#include "core/sync/cloudsnapshot.h"
#include "core/base/jsonvariant.h"
#include "core/base/ids.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

#include <string_view>

namespace marqen::sync {

using Json = nlohmann::ordered_json;
using backend::BackendClient;

Q_LOGGING_CATEGORY(lcSync, "marqen.sync")

namespace {

// Holds one row per user, always selected by user_id.
const QString kCloudTable = QStringLiteral("marqen_v2_cloud");

// A run whose account or service went away: it ends without writing or publishing anything.
struct RunAbandoned
{
};

// Built once. It is the base when no baseline is stored and the cloud copy when the cloud has no
// row.
const Json &emptySnapshot()
{
    static const Json empty = CloudSnapshot::empty();
    return empty;
}

// Accepts an integer, a numeric string or a float, which is truncated. A missing revision throws
// from at(), and a non-numeric string throws from stoll.
std::int64_t revisionOf(const Json &row)
{
    const Json &revision = row.at("revision");
    if (revision.is_number_integer())
        return revision.get<std::int64_t>();
    if (revision.is_string())
        return std::stoll(revision.get<std::string>());
    if (revision.is_number_float())
        return static_cast<std::int64_t>(revision.get<double>());
    throw std::runtime_error("Invalid cloud revision");
}

// The rows this run will acknowledge: every outbox row not yet acknowledged when the ledger was exported.
QStringList pendingOperations(const Json &exported)
{
    QStringList ids;
    const auto outbox = exported.find("sync_outbox");
    if (outbox == exported.end() || !outbox->is_array())
        return ids;
    for (const Json &row : *outbox)
        if (row.value("status", std::string()) != "acknowledged")
            ids.push_back(QString::fromStdString(row.at("operation_id").get<std::string>()));
    return ids;
}

} // namespace

SyncService::SyncService(Collaborators with, QObject *parent)
    : SyncService(with, Timing{}, parent)
{
}

SyncService::SyncService(Collaborators with, Timing timing, QObject *parent)
    : QObject(parent)
    , m_supabase(&with.supabase)
    , m_connectivity(&with.connectivity)
    , m_settings(with.settings)
    , m_timing(timing)
    , m_dao(with.database.dao())
    , m_cloud(m_dao.database())
{
    // Both timers only request runs; requestRun drops those requests while closed or before the
    // start-up run.
    m_periodic.setInterval(m_timing.periodMs);
    connect(&m_periodic, &QTimer::timeout, this, [this] { requestRun(Trigger::Periodic); });
    // Each outbox change restarts this single-shot timer, so a burst of changes gives one run
    // after debounceMs of quiet.
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(m_timing.debounceMs);
    connect(&m_debounce, &QTimer::timeout, this, [this] { requestRun(Trigger::OutboxChange); });
}

SyncService::~SyncService()
{
    close();
}

void SyncService::start()
{
    // Start runs once only, and a closed service never restarts, because close sets the flag for
    // good.
    if (m_started || m_life->closed)
        return;
    m_started = true;
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        m_lifecycle = connect(application, &QGuiApplication::applicationStateChanged, this,
                              [this](Qt::ApplicationState state) {
                                  if (state == Qt::ApplicationActive)
                                      requestRun(Trigger::Resume);
                              });
    // Keeps the summary's pending count current and arms the debounce whenever rows are pending;
    // watcher errors are ignored.
    m_outboxCounter = m_dao.watchPendingOutboxCount(
        [this](std::int64_t count) {
            if (m_life->closed)
                return;
            SyncSummary next = m_summary;
            next.pendingCount = count;
            publish(std::move(next));
            if (count > 0)
                m_debounce.start();
        },
        [](const QString &) {});
    if (m_connectivity)
        m_reconnect = connect(m_connectivity, &network::ConnectivityService::reconnected, this,
                              [this] { requestRun(Trigger::Reconnect); });
    m_periodic.start();
    // The first reachability answer sends no reconnect, so the start-up run waits for that answer itself.
    m_startUpAwaited = true;
    const auto startUp = [this] {
        m_startUpAwaited = false;
        requestRun(Trigger::StartUp);
    };
    // If reachability has already answered, or connectivity is closed or absent, the start-up run
    // is queued at once. Otherwise it waits for the first answer and then disconnects, so later
    // answers do not request it again.
    if (m_connectivity && !m_connectivity->hasAnswered() && !m_connectivity->isClosed())
        m_firstAnswer = connect(m_connectivity, &network::ConnectivityService::firstAnswer, this, [this, startUp] {
            disconnect(m_firstAnswer);
            QTimer::singleShot(0, this, startUp);
        });
    else
        QTimer::singleShot(0, this, startUp);
    // Loads the stored conflicts independently of the first run. A read failure is only logged and
    // leaves the model as it was.
    [](QPointer<SyncService> self) -> QCoro::Task<> {
        try {
            auto loading = self->reloadConflicts();
            co_await std::move(loading);
        } catch (const std::exception &e) {
            qCWarning(lcSync) << "The stored conflicts could not be read:" << e.what();
        }
    }(this);
}

// Calling close again does nothing. The shared Life flag, which running coroutines check, is set
// first, then connections and timers stop so no new run can be requested.
void SyncService::close()
{
    if (m_life->closed)
        return;
    m_life->closed = true;
    disconnect(m_lifecycle);
    disconnect(m_reconnect);
    disconnect(m_firstAnswer);
    m_outboxCounter.reset();
    m_periodic.stop();
    m_debounce.stop();
}

void SyncService::requestRun(Trigger trigger)
{
    // Until the start-up run has been requested, every other trigger is dropped, which makes
    // start-up the first run.
    if (m_life->closed || (m_startUpAwaited && trigger != Trigger::StartUp))
        return;
    (void)syncNow(trigger);
}

void SyncService::publish(SyncSummary summary)
{
    m_summary = std::move(summary);
    emit summaryChanged();
}

// Picks the user's message. A CloudConflict supplies its own text. Otherwise the exception text is
// searched for the codes below in this order, and the connection message covers anything else.
QString SyncService::failureMessage(const std::exception &error)
{
    if (const auto *conflict = dynamic_cast<const CloudConflict *>(&error))
        return QString::fromUtf8(conflict->what());
    const std::string_view text = error.what();
    const auto has = [&](std::string_view code) { return text.find(code) != std::string_view::npos; };
    if (has("LEGACY_"))
        return QStringLiteral("يوجد دفتر كلاود قديم. استورد نسخته أولًا؛ لم تتغير بياناته.");
    if (has("REVISION_CONFLICT") || has("LOCAL_CHANGED_RETRY"))
        return QStringLiteral("وصل تحديث أثناء المزامنة؛ التغييرات محفوظة وستُعاد المحاولة.");
    if (has("IMMUTABLE"))
        return QStringLiteral("تعارض في سجل مالي محفوظ. لم يتم استبداله؛ احتفظ بنسخة وراجع الدعم.");
    if (has("TOO_LARGE"))
        return QStringLiteral("حجم دفتر الكلاود تجاوز 10 ميجابايت؛ صدّر نسخة وراجع الإدارة.");
    return QStringLiteral("تعذر الاتصال بالكلاود؛ تغييرات هذا الجهاز محفوظة وستُعاد المحاولة.");
}

// One run's identity: the user and client it started with, and the service's life flag. Holds no pointer to the
// service, so a closed (or deleted) service is seen through the shared flag alone.
struct SyncService::Run
{
    std::shared_ptr<Life> life;
    QPointer<BackendClient> client;
    QString user;

    // A run is valid while the service is open, the client object still exists and its signed-in
    // user is the one the run started with.
    [[nodiscard]] bool valid() const { return !life->closed && client && client->currentUserId() == user; }
    // After every await: a run whose account or service went away ends without writing anything.
    void check() const
    {
        if (!valid())
            throw RunAbandoned{};
    }
};

QCoro::Task<bool> SyncService::syncNow(Trigger trigger)
{
    // A request made while a run is active returns false at once; it is not queued.
    if (m_running || m_life->closed)
        co_return false;
    // While a damaged ledger awaits the owner's choice only the owner's own request runs: an automatic run would
    // fill the empty ledger from the cloud before the owner could import a file into it.
    if (trigger != Trigger::User && ledger::LedgerQuarantine::pending(m_dao.database()->path()))
        co_return false;
    BackendClient *client = m_supabase ? m_supabase->client() : nullptr;
    // When offline, when the backend is uninitialised, or when there is no client or no signed-in
    // user, the run is skipped and the summary does not change.
    if (!m_connectivity || !m_connectivity->isOnline() || !m_supabase->isInitialized() || !client
        || client->currentUserId().isEmpty())
        co_return false;

    m_running = true;
    // The user is captured now, so a later sign-out or account switch makes every check throw.
    const Run run{m_life, client, client->currentUserId()};
    // Only the last 16 triggers are kept.
    m_recentTriggers.append(trigger);
    if (m_recentTriggers.size() > 16)
        m_recentTriggers.removeFirst();
    emit runStarted(trigger);
    {
        // The summary shows syncing, with the previous error cleared, before the first await.
        SyncSummary next = m_summary;
        next.syncing = true;
        next.error.reset();
        publish(std::move(next));
    }

    bool completed = false;
    std::optional<QString> failure;
    std::optional<std::vector<SyncConflict>> conflicts;
    try {
        auto running = runStages(run);
        co_await std::move(running);
        completed = true;
        // Only a run that is still valid touches the summary; a run whose user changed ends
        // silently.
        if (run.valid()) {
            SyncSummary next = m_summary;
            next.lastSyncedAt = QDateTime::currentDateTime();
            next.syncing = false;
            next.error.reset();
            publish(std::move(next));
        }
    } catch (const RunAbandoned &) {
    } catch (const CloudConflict &e) {
        qCWarning(lcSync) << "Sync run failed:" << e.what();
        // Conflict records are kept only for a valid run, and they are stored after the failure
        // has been recorded.
        if (run.valid()) {
            failure = failureMessage(e);
            conflicts = e.records();
        }
    } catch (const std::exception &e) {
        // The detail behind the user's message, for support; it carries codes and texts, never the session.
        qCWarning(lcSync) << "Sync run failed:" << e.what();
        if (run.valid())
            failure = failureMessage(e);
    } catch (...) {
        if (run.valid())
            failure = failureMessage(std::runtime_error("unknown"));
    }

    // The failure is shown first and then written to the ledger's sync state; a failure to write
    // it is ignored.
    if (failure) {
        SyncSummary next = m_summary;
        next.syncing = false;
        next.error = failure;
        publish(std::move(next));
        try {
            auto recording = m_dao.updateSyncState(ledger::SyncStateUpdate{std::nullopt, failure, std::nullopt});
            co_await std::move(recording);
        } catch (const std::exception &) {
            // The summary already shows the failure; a ledger that cannot record it changes nothing for the user.
        }
        // The stored conflicts replace the listed ones before runFinished, which resolve waits on.
        if (conflicts && run.valid()) {
            auto storing = recordConflicts(std::move(*conflicts));
            co_await std::move(storing);
        }
    } else if (completed && !run.life->closed && m_conflicts.count() > 0) {
        // The completed run cleared the stored conflicts with its baseline.
        m_conflicts.setConflicts({});
    }

    // The end, touching this service only while it is still open (and therefore still alive).
    if (!run.life->closed) {
        m_running = false;
        if (run.valid() && m_summary.syncing) {
            SyncSummary next = m_summary;
            next.syncing = false;
            publish(std::move(next));
        }
        // Emitted for every run that ends while the service is open, including failed and
        // abandoned ones; `completed` tells them apart.
        emit runFinished(completed);
    }
    co_return completed;
}

QCoro::Task<> SyncService::runStages(const Run &run)
{
    auto readingBaseline = readBaseline(run);
    const Baseline baseline = co_await std::move(readingBaseline);
    // With no stored baseline, the merge sees every row on both sides as new.
    const Json &base = baseline.data ? *baseline.data : emptySnapshot();

    auto readingLocal = readLocal(run);
    const LocalCopy local = co_await std::move(readingLocal);

    auto readingCloud = readCloud(run, baseline);
    const CloudCopy cloudCopy = co_await std::move(readingCloud);
    // When the cloud head still has the baseline's revision, the baseline is the cloud copy and no
    // data was downloaded.
    const Json &cloud = cloudCopy.isBaseline ? base : cloudCopy.data;

    // Nothing changed on either side since the baseline: the merge would give the local copy, which is the
    // baseline that passed validation when it was merged, so the whole merge is skipped.
    const bool unchanged = cloudCopy.isBaseline && CloudSnapshot::same(local.snapshot, base);
    // merge can throw CloudConflict or FormatError here, which ends the run before anything is
    // written.
    Json merged = unchanged ? local.snapshot : CloudSnapshot::merge(base, local.snapshot, cloud);
    // Names and barcodes both devices used: the cloud's row keeps them, this device's row gives way.
    const std::vector<RenamedClash> renamed =
        unchanged ? std::vector<RenamedClash>{} : CloudSnapshot::healUniqueClashes(merged, cloud, nowMs());
    // The first check after the merge, so an abandoned run never applies its result.
    run.check();
    // The local ledger is rewritten only when the merge changed it; applyCloudSnapshot also
    // receives the old snapshot.
    if (!CloudSnapshot::same(local.snapshot, merged)) {
        auto applying = m_cloud.applyCloudSnapshot(local.snapshot, merged);
        co_await std::move(applying);
    }
    run.check();

    // When nothing is committed, the revision stays the one read from the cloud, and the baseline
    // records it.
    std::int64_t revision = cloudCopy.revision;
    // Commits when the cloud has no row yet, even for an empty merge, or when the merge differs
    // from the cloud copy.
    if (!cloudCopy.exists || !CloudSnapshot::same(merged, cloud)) {
        auto committing = commit(run, merged, revision);
        revision = co_await std::move(committing);
    }
    run.check();

    // This comes after the commit, so the merged profile is saved locally only once the cloud
    // holds it.
    saveBusinessProfile(run, local.snapshot, merged);
    run.check();

    // The new baseline, the acknowledged outbox rows and the cursor, together. Unchanged: the stored baseline
    // already holds exactly this snapshot; only the acknowledgements and the cursor move.
    auto saving = m_cloud.saveCloudBaseline(unchanged ? std::nullopt : std::optional<Json>(merged), revision,
                                            local.acknowledging);
    co_await std::move(saving);
    // The cache pairs the new revision with the data version read at the start. Writes through
    // this connection do not move that stamp, so readBaseline can still match it next time.
    if (!run.life->closed)
        m_baselineCache = CachedBaseline{{revision, baseline.dataVersion},
                                         unchanged ? baseline.data : std::make_shared<const Json>(std::move(merged))};
    // Rename messages are sent only for a run that is still valid; each quotes the old and the new
    // value.
    if (!renamed.empty() && run.valid()) {
        QStringList messages;
        for (const RenamedClash &clash : renamed)
            messages << (clash.field == "name" ? QStringLiteral("اسم القسم «%1» مستخدم على جهاز آخر؛ أصبح «%2»")
                                               : QStringLiteral("الباركود «%1» مستخدم على جهاز آخر؛ أصبح «%2»"))
                            .arg(QString::fromStdString(clash.from), QString::fromStdString(clash.to));
        emit clashesRenamed(messages);
    }
}

QCoro::Task<SyncService::Baseline> SyncService::readBaseline(const Run &run)
{
    // The baseline this service saved last is kept in memory while the stored one still has its revision and no
    // other connection wrote since.
    Baseline baseline;
    // Only the stamp is read first; the full baseline is read only when the cache does not match
    // it.
    auto stamping = m_cloud.cloudBaselineStamp();
    const std::optional<CloudBaselineStamp> stamp = co_await std::move(stamping);
    run.check();
    // A cache hit needs both the revision and the data version to match, so a write from another
    // connection forces a fresh read.
    if (stamp && m_baselineCache && m_baselineCache->stamp.revision == stamp->revision
        && m_baselineCache->stamp.dataVersion == stamp->dataVersion) {
        baseline.revision = stamp->revision;
        baseline.data = m_baselineCache->data;
    } else if (stamp) {
        auto reading = m_cloud.cloudBaseline();
        std::optional<CloudBaseline> stored = co_await std::move(reading);
        run.check();
        if (stored) {
            baseline.revision = stored->revision;
            baseline.data = std::make_shared<const Json>(std::move(stored->data));
        }
    }
    // The cache is dropped in every case and set again only after a successful save, so a failed
    // run leaves none behind.
    m_baselineCache.reset();
    // With no stamp there is no stored baseline, and the unset revision makes readCloud download
    // the full copy.
    baseline.dataVersion = stamp ? stamp->dataVersion : 0;
    co_return baseline;
}

QCoro::Task<SyncService::LocalCopy> SyncService::readLocal(const Run &run)
{
    auto exporting = m_dao.exportLocalSnapshot();
    Json exported = co_await std::move(exporting);
    run.check();
    LocalCopy local;
    // The pending ids come from the same export the snapshot is built from, so only operations
    // this snapshot contains are acknowledged.
    local.acknowledging = pendingOperations(exported);
    local.snapshot = CloudSnapshot::fromLocalExport(
        std::move(exported), jsonFromVariant(settings::BusinessProfile::values(m_settings, run.user)));
    emit localLedgerRead();
    run.check();
    co_return local;
}

QCoro::Task<SyncService::CloudCopy> SyncService::readCloud(const Run &run, const Baseline &baseline)
{
    // The head first; the full copy only when it moved since the baseline.
    CloudCopy copy;
    auto readingHead = run.client->select(kCloudTable, QStringLiteral("revision"),
                                          {{QStringLiteral("user_id"), run.user}}, BackendClient::Rows::MaybeSingle,
                                          BackendClient::kReadTimeoutMs);
    const Json head = co_await std::move(readingHead);
    run.check();
    // With MaybeSingle, an account with no row gives a non-object head instead of an error.
    copy.exists = head.is_object();
    if (!copy.exists) {
        copy.data = emptySnapshot();
        co_return copy;
    }
    copy.revision = revisionOf(head);
    if (baseline.revision && copy.revision == *baseline.revision) {
        copy.isBaseline = true;
        co_return copy;
    }
    auto readingCopy = run.client->select(kCloudTable, QStringLiteral("revision,data"),
                                          {{QStringLiteral("user_id"), run.user}}, BackendClient::Rows::Single,
                                          BackendClient::kReadTimeoutMs);
    Json row = co_await std::move(readingCopy);
    run.check();
    // The revision is read again from the full row, because the head may have moved between the
    // two requests.
    copy.revision = revisionOf(row);
    // The data member is moved out of the row into normalize.
    copy.data = CloudSnapshot::normalize(std::move(row["data"]));
    co_return copy;
}

QCoro::Task<std::int64_t> SyncService::commit(const Run &run, const Json &merged, std::int64_t expectedRevision)
{
    Json params = Json::object();
    params["expected_user"] = run.user.toStdString();
    // The expected revision is the one this run read from the cloud, which ties the commit to the
    // copy the merge used.
    params["expected_revision"] = expectedRevision;
    params["payload"] = merged;
    auto committing = run.client->rpc(QStringLiteral("marqen_v2_commit"), std::move(params),
                                      BackendClient::kWriteTimeoutMs);
    const Json answer = co_await std::move(committing);
    run.check();
    // The new revision comes back as an integer, a numeric string or a float.
    if (answer.is_number_integer())
        co_return answer.get<std::int64_t>();
    if (answer.is_string())
        co_return std::stoll(answer.get<std::string>());
    if (answer.is_number_float())
        co_return static_cast<std::int64_t>(answer.get<double>());
    throw std::runtime_error("Invalid commit answer");
}

void SyncService::saveBusinessProfile(const Run &run, const Json &local, const Json &merged)
{
    // Only when nobody changed the stored profile during the run.
    QVariantMap stored = settings::BusinessProfile::values(m_settings, run.user);
    Json storedSnapshot = Json::object();
    storedSnapshot["business_profile"] = jsonFromVariant(stored);
    // The stored profile is normalised so it compares in the same form as the snapshot's. If it
    // changed since readLocal, the merged profile is not written and the newer local edit stays.
    if (!run.valid()
        || !CloudSnapshot::same(CloudSnapshot::normalize(storedSnapshot).at("business_profile"),
                                local.at("business_profile")))
        return;
    const Json &profile = merged.at("business_profile");
    // Merged members overwrite stored ones; stored keys absent from the merged profile are kept.
    for (auto it = profile.begin(); it != profile.end(); ++it)
        stored.insert(QString::fromStdString(it.key()), variantFromJson(it.value()));
    settings::BusinessProfile::save(m_settings, run.user, stored);
}

QCoro::Task<> SyncService::recordConflicts(std::vector<SyncConflict> conflicts)
{
    // The flag is held by its own shared pointer, so the check after the await does not rely on
    // the service still existing.
    const std::shared_ptr<Life> life = m_life;
    try {
        auto storing = m_cloud.replaceConflicts(conflicts);
        co_await std::move(storing);
    } catch (const std::exception &e) {
        // Shown all the same; the next failing run stores them again.
        qCWarning(lcSync) << "The conflicts could not be stored:" << e.what();
    }
    // The conflicts are shown even when storing them failed.
    if (!life->closed)
        m_conflicts.setConflicts(std::move(conflicts));
}

QCoro::Task<> SyncService::reloadConflicts()
{
    const std::shared_ptr<Life> life = m_life;
    auto reading = m_cloud.conflicts();
    std::vector<SyncConflict> stored = co_await std::move(reading);
    if (!life->closed)
        m_conflicts.setConflicts(std::move(stored));
}

QCoro::Task<bool> SyncService::resolve(std::optional<QString> conflictId, ConflictChoice choice)
{
    const std::shared_ptr<Life> life = m_life;
    if (life->closed)
        co_return false;
    // A run under way read the old baseline: it would only store the same conflicts again over the settlement.
    while (m_running) {
        auto finishing = qCoro(this, &SyncService::runFinished);
        co_await std::move(finishing);
        if (life->closed)
            co_return false;
    }
    auto settling = m_cloud.resolveConflicts(std::move(conflictId), choice);
    co_await std::move(settling);
    if (life->closed)
        co_return false;
    // The baseline changed through this connection, which its stamp does not notice.
    m_baselineCache.reset();
    auto reloading = reloadConflicts();
    co_await std::move(reloading);
    if (life->closed)
        co_return false;
    // The settlement is followed by a user-triggered run, which quarantine does not block, and
    // that run's result is returned.
    auto running = syncNow(Trigger::User);
    co_return co_await std::move(running);
}

void SyncService::startResolving(std::optional<QString> conflictId, ConflictChoice choice)
{
    // Exceptions from resolve become resolveFailed, emitted only while the service still exists.
    [](QPointer<SyncService> self, std::optional<QString> id, ConflictChoice choice) -> QCoro::Task<> {
        try {
            auto resolving = self->resolve(std::move(id), choice);
            co_await std::move(resolving);
        } catch (const std::exception &e) {
            if (self)
                emit self->resolveFailed(QString::fromUtf8(e.what()));
        }
    }(this, std::move(conflictId), choice);
}

void SyncService::resolve(const QString &conflictId, Choice choice)
{
    // Choice converts to ConflictChoice by its integer value, so the two enums must list the same
    // choices in the same order.
    startResolving(conflictId, ConflictChoice(int(choice)));
}

void SyncService::resolveAll(Choice choice)
{
    startResolving(std::nullopt, ConflictChoice(int(choice)));
}

} // namespace marqen::sync
