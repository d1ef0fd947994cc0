/*
 * Creates and owns the backend client lazily. ensureInitialized runs setUp once: it checks the
 * configuration, makes the client, restores the stored session, and only then connects the
 * client's signals and marks the service initialised. Until that point client() gives nullptr.
 * close, which the destructor also runs, clears the flag and drops the client together.
 */
#include "core/backend/supabaseservice.h"

#include "core/backend/securestore.h"
#include "core/base/errors.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QUrl>

#include <qcoro/qcorosignal.h>

Q_DECLARE_LOGGING_CATEGORY(lcBackend)

namespace marqen::backend {

SupabaseService::SupabaseService(BackendConfig config, std::shared_ptr<SecureStore> secureStore, QObject *parent)
    : QObject(parent)
    , m_config(std::move(config))
    , m_secureStore(std::move(secureStore))
{
}

SupabaseService::~SupabaseService()
{
    close();
}

QString SupabaseService::currentUserId() const
{
    const BackendClient *backend = client();
    return backend ? backend->currentUserId() : QString();
}

QCoro::Task<> SupabaseService::ensureInitialized()
{
    if (m_initialized)
        co_return;
    QPointer<SupabaseService> self(this);
    // A caller arriving during setup waits for initializationSettled instead of starting a second
    // attempt. It returns whether that attempt succeeded or failed.
    if (m_initializing) {
        auto settled = qCoro(this, &SupabaseService::initializationSettled);
        co_await std::move(settled);
        co_return;
    }
    m_initializing = true;
    try {
        auto settingUp = setUp();
        co_await std::move(settingUp);
    } catch (const std::exception &e) {
        qCWarning(lcBackend) << "The backend client could not be set up:" << e.what();
        // After a failure the client is dropped and m_initialized stays false, so the next call
        // starts a fresh attempt.
        if (self)
            m_client.reset();
    }
    // The service may be destroyed while setUp is suspended; then self is null and no member is
    // touched.
    if (!self)
        co_return;
    m_initializing = false;
    emit initializationSettled();
}

QCoro::Task<> SupabaseService::setUp()
{
    const QUrl url(m_config.url);
    // Only an http or https URL with a host, together with a non-empty key, passes. The throw is
    // caught and logged in ensureInitialized.
    if (m_config.key.isEmpty() || !url.isValid() || url.host().isEmpty()
        || (url.scheme() != u"https" && url.scheme() != u"http"))
        throw StateError("No backend endpoint and publishable key are configured");
    QPointer<SupabaseService> self(this);
    m_client = std::make_unique<BackendClient>(m_config, m_secureStore);
    BackendClient *made = m_client.get();
    auto restoring = made->restoreSession();
    co_await std::move(restoring);
    if (!self)
        co_return;
    // Connected after the restore, so a session change the client signals during restoreSession is
    // not forwarded.
    connect(made, &BackendClient::sessionChanged, this, &SupabaseService::sessionChanged);
    connect(made, &BackendClient::sessionRefused, this, &SupabaseService::sessionRefused);
    m_initialized = true;
    emit initializedChanged();
}

QCoro::Task<> SupabaseService::clearSecureSession()
{
    // The local copy of the shared pointer keeps the store alive across the await.
    std::shared_ptr<SecureStore> store = m_secureStore;
    auto removing = store->remove(QStringLiteral("supabase_session"));
    co_await std::move(removing);
}

void SupabaseService::close()
{
    m_initialized = false;
    m_client.reset();
}

} // namespace marqen::backend
