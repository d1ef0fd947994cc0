#pragma once

#include "core/backend/backendconfig.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <map>
#include <memory>

namespace marqen::test {

// The settings scripts/backend-up wrote to .local/backend.env. Tests fail (not skip) when it is missing.
class BackendEnv
{
public:
    [[nodiscard]] static const BackendEnv &instance();
    [[nodiscard]] QString value(const QString &name) const;
    [[nodiscard]] backend::BackendConfig config() const;

private:
    std::map<QString, QString> m_values;
};

// A unique, valid e-mail address for one test.
[[nodiscard]] QString uniqueEmail(const QString &tag = QStringLiteral("user"));

// A second marqen-backend over the same database, on its own loopback port, with extra flags. It can be stopped
// and started again on the same port.
class ExtraGateway
{
public:
    explicit ExtraGateway(QStringList extraArguments = {});
    ~ExtraGateway();

    void start();
    void stop();
    [[nodiscard]] QString url() const;
    [[nodiscard]] backend::BackendConfig config() const;

private:
    QStringList m_arguments;
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
};

// A private D-Bus session with an unlocked gnome-keyring (empty password) for this test process. The process's
// DBUS_SESSION_BUS_ADDRESS points at it while it lives. Keep one per process, alive until the process exits.
class PrivateKeyring
{
public:
    PrivateKeyring();
    ~PrivateKeyring();

    // False when the keyring could not be started here; `failure` says why.
    [[nodiscard]] bool isReady() const { return m_ready; }
    [[nodiscard]] const QString &failure() const { return m_failure; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_bus;
    std::unique_ptr<QProcess> m_keyring;
    QByteArray m_previousAddress;
    bool m_ready = false;
    QString m_failure;
};

} // namespace marqen::test
