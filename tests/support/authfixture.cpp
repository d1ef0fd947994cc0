/*
 * Stands up one program's services over a data folder in the order the program uses: a fresh
 * ServiceRegistry, then initServices, then AppBinding's registrations. stop() clears and drops the
 * whole registry, so each start() begins from nothing. restartKeepingSession() passes the previous
 * in-memory secure store into the next start, so a signed-in session survives as it would with the
 * keyring. signUpNew and ledgerFileName read from the live registry, so they need a started
 * instance.
 */
#include "support/authfixture.h"
#include "support/testsupport.h"

#include "startup/bindings.h"

#include "core/auth/authservice.h"
#include "core/ledger/databaseservice.h"
#include "startup/initservices.h"
#include "core/backend/memorysecurestore.h"
#include "core/base/waitfor.h"

#include <QFileInfo>

namespace marqen::test {

AppInstance::AppInstance(QString dataDirectory, backend::BackendConfig backend, bool useKeyring, bool background)
    : m_dataDirectory(std::move(dataDirectory))
    , m_backend(std::move(backend))
    , m_useKeyring(useKeyring)
    , m_background(background)
{
    start();
}

AppInstance::~AppInstance()
{
    stop();
}

void AppInstance::start()
{
    m_registry = std::make_unique<startup::ServiceRegistry>();
    startup::StartupOptions options;
    options.dataDirectory = m_dataDirectory;
    options.backendUrl = m_backend.url;
    options.backendKey = m_backend.key;
    options.startBackgroundWork = m_background;
    // Without the keyring, a start gets a new in-memory store unless it runs inside
    // restartKeepingSession and a store already exists.
    if (!m_useKeyring) {
        if (!m_keepSession || !m_secureStore)
            m_secureStore = std::make_shared<backend::MemorySecureStore>();
        options.secureStore = m_secureStore;
    }
    // initServices has to finish before AppBinding registers, because AppBinding only adds what
    // start-up left missing.
    run(startup::initServices(*m_registry, options));
    startup::AppBinding::dependencies(*m_registry, options);
}

void AppInstance::stop()
{
    // Clearing first closes the services in the registry's own order, newest first, before the
    // registry itself goes.
    if (m_registry)
        m_registry->clear();
    m_registry.reset();
}

void AppInstance::restartKeepingSession(bool background)
{
    stop();
    // The flag is set only for this one start, so a later plain start() gets a fresh store again.
    m_keepSession = true;
    m_background = background;
    start();
    m_keepSession = false;
}

QString AppInstance::signUpNew(const QString &email, const QString &password)
{
    auto &auth = m_registry->get<auth::AuthService>();
    const bool accepted = run(auth.signUp(email, password, QStringLiteral("Shop")));
    if (!accepted)
        throw std::runtime_error("sign-up failed: " + auth.errorText().toStdString());
    return auth.userId();
}

QString AppInstance::ledgerFileName()
{
    return QFileInfo(m_registry->get<ledger::DatabaseService>().db()->path()).fileName();
}

} // namespace marqen::test
