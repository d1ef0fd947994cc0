#include "core/sync/syncservice.h"

#include "core/network/connectivityservice.h"
#include "core/services/backendclient.h"
#include "core/services/businessprofile.h"
#include "core/services/databaseservice.h"
#include "core/services/serviceregistry.h"
#include "core/services/settingsstore.h"
#include "core/services/supabaseservice.h"
#include "core/sync/cloudsnapshot.h"
#include "core/utils/jsonvariant.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <string_view>

namespace marqen::sync {

using Json = nlohmann::ordered_json;
using services::BackendClient;

Q_LOGGING_CATEGORY(lcSync, "marqen.sync")

namespace {

const QString kCloudTable = QStringLiteral("marqen_v2_cloud");

// A run whose account or service went away: it ends without writing or publishing anything.
struct RunAbandoned
{
};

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

SyncService::SyncService(services::ServiceRegistry &registry, QObject *parent)
    : SyncService(registry, Timing{}, parent)
{
}

SyncService::SyncService(services::ServiceRegistry &registry, Timing timing, QObject *parent)
    : QObject(parent)
    , m_registry(registry)
    , m_timing(timing)
    , m_dao(registry.get<services::DatabaseService>().dao())
    , m_cloud(m_dao.database())
{
    m_periodic.setInterval(m_timing.periodMs);
    connect(&m_periodic, &QTimer::timeout, this, &SyncService::requestRun);
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(m_timing.debounceMs);
    connect(&m_debounce, &QTimer::timeout, this, &SyncService::requestRun);
}

SyncService::~SyncService()
{
    close();
}

void SyncService::start()
{
    if (m_started || m_life->closed)
        return;
    m_started = true;
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        m_lifecycle = connect(application, &QGuiApplication::applicationStateChanged, this,
                              [this](Qt::ApplicationState state) {
                                  if (state == Qt::ApplicationActive)
                                      requestRun();
                              });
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
    if (auto *connectivity = m_registry.find<network::ConnectivityService>())
        m_reconnect = connect(connectivity, &network::ConnectivityService::reconnected, this, &SyncService::requestRun);
    m_periodic.start();
    QTimer::singleShot(0, this, &SyncService::requestRun);
}

void SyncService::close()
{
    if (m_life->closed)
        return;
    m_life->closed = true;
    disconnect(m_lifecycle);
    disconnect(m_reconnect);
    m_outboxCounter.reset();
    m_periodic.stop();
    m_debounce.stop();
}

void SyncService::requestRun()
{
    (void)syncNow();
}

void SyncService::publish(SyncSummary summary)
{
    m_summary = std::move(summary);
    emit summaryChanged();
}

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

QCoro::Task<bool> SyncService::syncNow()
{
    if (m_running || m_life->closed)
        co_return false;
    auto *supabase = m_registry.find<services::SupabaseService>();
    auto *connectivity = m_registry.find<network::ConnectivityService>();
    if (!supabase || !connectivity || !connectivity->isOnline() || !supabase->isInitialized() || !supabase->client()
        || supabase->client()->currentUserId().isEmpty())
        co_return false;

    m_running = true;
    const QPointer<BackendClient> client = supabase->client();
    const QString user = client->currentUserId();
    // Holds no pointer to this service: a closed (or deleted) service is seen through the shared flag alone.
    const std::shared_ptr<Life> life = m_life;
    const auto valid = [life, client, user] { return !life->closed && client && client->currentUserId() == user; };
    const auto check = [&valid] {
        if (!valid())
            throw RunAbandoned{};
    };

    {
        SyncSummary next = m_summary;
        next.syncing = true;
        next.error.reset();
        publish(std::move(next));
    }

    bool completed = false;
    std::optional<QString> failure;
    try {
        // 5-7: the baseline, and the local ledger with this user's shop profile. The baseline this service saved
        // last is kept in memory while the stored one still has its revision and no other connection wrote since.
        std::optional<std::int64_t> baselineRevision;
        std::shared_ptr<const Json> baseData;
        auto stamping = m_cloud.cloudBaselineStamp();
        const std::optional<db::CloudBaselineStamp> stamp = co_await std::move(stamping);
        check();
        if (stamp && m_baselineCache && m_baselineCache->stamp.revision == stamp->revision
            && m_baselineCache->stamp.dataVersion == stamp->dataVersion) {
            baselineRevision = stamp->revision;
            baseData = m_baselineCache->data;
        } else if (stamp) {
            auto readingBaseline = m_cloud.cloudBaseline();
            std::optional<db::CloudBaseline> stored = co_await std::move(readingBaseline);
            check();
            if (stored) {
                baselineRevision = stored->revision;
                baseData = std::make_shared<const Json>(std::move(stored->data));
            }
        }
        m_baselineCache.reset();
        const std::int64_t dataVersion = stamp ? stamp->dataVersion : 0;

        auto exporting = m_dao.exportLocalSnapshot();
        Json exported = co_await std::move(exporting);
        check();
        auto &settings = m_registry.get<services::SettingsStore>();
        const QStringList acknowledging = pendingOperations(exported);
        const Json local = CloudSnapshot::fromLocalExport(
            std::move(exported), jsonFromVariant(services::BusinessProfile::values(settings, user)));
        emit localLedgerRead();
        check();

        // 8-11: the cloud head; the full copy only when it moved since the baseline.
        auto readingHead = client->select(kCloudTable, QStringLiteral("revision"), {{QStringLiteral("user_id"), user}},
                                          BackendClient::Rows::MaybeSingle, BackendClient::kReadTimeoutMs);
        const Json head = co_await std::move(readingHead);
        check();
        const bool hasHead = head.is_object();
        std::int64_t revision = hasHead ? revisionOf(head) : 0;
        static const Json emptySnapshot = CloudSnapshot::empty();
        const Json &base = baseData ? *baseData : emptySnapshot;
        Json downloaded;
        const Json *cloudCopy = &emptySnapshot;
        const bool cloudIsBase = hasHead && baselineRevision && revision == *baselineRevision;
        if (cloudIsBase) {
            cloudCopy = &base;
        } else if (hasHead) {
            auto readingCopy = client->select(kCloudTable, QStringLiteral("revision,data"),
                                              {{QStringLiteral("user_id"), user}}, BackendClient::Rows::Single,
                                              BackendClient::kReadTimeoutMs);
            Json row = co_await std::move(readingCopy);
            check();
            revision = revisionOf(row);
            downloaded = CloudSnapshot::normalize(std::move(row["data"]));
            cloudCopy = &downloaded;
        }
        const Json &cloud = *cloudCopy;

        // 12-15: merge, and write the result here unless it is what this device already holds. Nothing changed
        // on either side since the baseline: the merge gives the local copy, which is the baseline that passed
        // validation when it was merged, so the whole merge is skipped.
        const bool unchanged = cloudIsBase && CloudSnapshot::same(local, base);
        Json merged = unchanged ? local : CloudSnapshot::merge(base, local, cloud);
        check();
        if (!CloudSnapshot::same(local, merged)) {
            auto applying = m_cloud.applyCloudSnapshot(local, merged);
            co_await std::move(applying);
        }
        check();

        // 16-17: commit unless the cloud already holds exactly this.
        if (!hasHead || !CloudSnapshot::same(merged, cloud)) {
            Json params = Json::object();
            params["expected_user"] = user.toStdString();
            params["expected_revision"] = revision;
            params["payload"] = merged;
            auto committing = client->rpc(QStringLiteral("marqen_v2_commit"), std::move(params),
                                          BackendClient::kWriteTimeoutMs);
            const Json answer = co_await std::move(committing);
            check();
            if (answer.is_number_integer())
                revision = answer.get<std::int64_t>();
            else if (answer.is_string())
                revision = std::stoll(answer.get<std::string>());
            else if (answer.is_number_float())
                revision = static_cast<std::int64_t>(answer.get<double>());
            else
                throw std::runtime_error("Invalid commit answer");
        }
        check();

        // 18-19: the merged shop profile, unless somebody changed the stored one during the run.
        {
            QVariantMap stored = services::BusinessProfile::values(settings, user);
            Json storedSnapshot = Json::object();
            storedSnapshot["business_profile"] = jsonFromVariant(stored);
            if (valid()
                && CloudSnapshot::same(CloudSnapshot::normalize(storedSnapshot).at("business_profile"),
                                       local.at("business_profile"))) {
                const Json &profile = merged.at("business_profile");
                for (auto it = profile.begin(); it != profile.end(); ++it)
                    stored.insert(QString::fromStdString(it.key()), variantFromJson(it.value()));
                services::BusinessProfile::save(settings, user, stored);
            }
        }
        check();

        // 20: the new baseline, the acknowledged outbox rows and the cursor, together.
        if (unchanged) {
            // The stored baseline already holds exactly this snapshot; only the acknowledgements and the cursor move.
            auto saving = m_cloud.saveCloudBaseline(std::nullopt, revision, acknowledging);
            co_await std::move(saving);
        } else {
            auto saving = m_cloud.saveCloudBaseline(merged, revision, acknowledging);
            co_await std::move(saving);
        }
        if (!life->closed)
            m_baselineCache = CachedBaseline{{revision, dataVersion},
                                             unchanged ? baseData : std::make_shared<const Json>(std::move(merged))};
        completed = true;
        if (valid()) {
            SyncSummary next = m_summary;
            next.lastSyncedAt = QDateTime::currentDateTime();
            next.syncing = false;
            next.error.reset();
            publish(std::move(next));
        }
    } catch (const RunAbandoned &) {
    } catch (const std::exception &e) {
        // The detail behind the user's message, for support; it carries codes and texts, never the session.
        qCWarning(lcSync) << "Sync run failed:" << e.what();
        if (valid())
            failure = failureMessage(e);
    } catch (...) {
        if (valid())
            failure = failureMessage(std::runtime_error("unknown"));
    }

    if (failure) {
        SyncSummary next = m_summary;
        next.syncing = false;
        next.error = failure;
        publish(std::move(next));
        try {
            auto recording = m_dao.updateSyncState(db::SyncStateUpdate{std::nullopt, failure, std::nullopt});
            co_await std::move(recording);
        } catch (const std::exception &) {
            // The summary already shows the failure; a ledger that cannot record it changes nothing for the user.
        }
    }

    // 22: the end, touching this service only while it is still open (and therefore still alive).
    if (!life->closed) {
        m_running = false;
        if (valid() && m_summary.syncing) {
            SyncSummary next = m_summary;
            next.syncing = false;
            publish(std::move(next));
        }
        emit runFinished(completed);
    }
    co_return completed;
}

} // namespace marqen::sync
