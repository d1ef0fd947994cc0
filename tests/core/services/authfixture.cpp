/*
 * AppInstance runs one app's services over a fixed data folder, with a chosen backend and with or
 * without the system keyring. The constructor builds a fresh ServiceRegistry and waits for
 * initServices to finish, and the destructor clears it again; start and stop can also be called in
 * between to restart over the same folder. signUpNew and ledgerFileName look up services in the
 * registry, so they need a started instance.
 */
#include "authfixture.h"

#include "core/services/authservice.h"
#include "core/services/databaseservice.h"
#include "core/services/initservices.h"
#include "core/services/memorysecurestore.h"
#include "core/utils/waitfor.h"

#include <QFileInfo>

namespace marqen::test {

AppInstance::AppInstance(QString dataDirectory, services::BackendConfig backend, bool useKeyring, bool background)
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
    m_registry = std::make_unique<services::ServiceRegistry>();
    services::StartupOptions options;
    options.dataDirectory = m_dataDirectory;
    options.backendUrl = m_backend.url;
    options.backendKey = m_backend.key;
    options.startBackgroundWork = m_background;
    // Without the keyring, secrets go to an in-memory store owned by this registry and are gone
    // when it is cleared.
    if (!m_useKeyring)
        options.secureStore = std::make_shared<services::MemorySecureStore>();
    marqen::waitFor(services::initServices(*m_registry, options));
}

void AppInstance::stop()
{
    // Stop tolerates a registry that is already gone, so the destructor after an explicit stop
    // does nothing more.
    if (m_registry)
        m_registry->clear();
    m_registry.reset();
}

QString AppInstance::signUpNew(const QString &email, const QString &password)
{
    auto &auth = m_registry->get<services::AuthService>();
    const bool accepted = marqen::waitFor(auth.signUp(email, password, QStringLiteral("Shop")));
    // A refused sign-up throws with the service's own error text rather than returning an empty
    // id.
    if (!accepted)
        throw std::runtime_error("sign-up failed: " + auth.errorText().toStdString());
    return auth.userId();
}

QString AppInstance::ledgerFileName()
{
    return QFileInfo(m_registry->get<services::DatabaseService>().db()->path()).fileName();
}

} // namespace marqen::test
