#pragma once

#include "support/authtestbackend.h"

#include "core/backend/backendconfig.h"
#include "startup/serviceregistry.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace marqen::backend {
class SecureStore;
}

namespace marqen::test {

// One program's services over a data folder, started as the program starts them.
class AppInstance
{
public:
    // Without the keyring every start gets a fresh in-memory secure store, as a new process would.
    // `background`: start the sync runs and daily backups with their timers, as the program does.
    AppInstance(QString dataDirectory, backend::BackendConfig backend, bool useKeyring = false,
                bool background = false);
    ~AppInstance();

    void start();
    void stop();
    // Stops and starts again as the program would after a restart, keeping the session of this data folder (as
    // the keyring would) and choosing whether the background work starts.
    void restartKeepingSession(bool background);
    [[nodiscard]] startup::ServiceRegistry &registry() { return *m_registry; }
    [[nodiscard]] const QString &dataDirectory() const { return m_dataDirectory; }

    // Signs up a new account with its own ledger; returns its user id.
    QString signUpNew(const QString &email, const QString &password = QStringLiteral("secret-pass"));
    // The open ledger's file name.
    [[nodiscard]] QString ledgerFileName();

private:
    QString m_dataDirectory;
    backend::BackendConfig m_backend;
    bool m_useKeyring;
    bool m_background;
    bool m_keepSession = false;
    std::shared_ptr<backend::SecureStore> m_secureStore;
    std::unique_ptr<startup::ServiceRegistry> m_registry;
};

} // namespace marqen::test
