/*
 * Helpers for tests that need a real backend. BackendEnv reads .local/backend.env once per process
 * into a name-to-value map. ExtraGateway runs a second backend gateway process configured from
 * that file, learns its port from its first line of output, and hands out its url and config.
 * PrivateKeyring starts a private D-Bus session and gnome-keyring for KeychainSecureStore tests,
 * and sets the session bus address for this process while it lives. uniqueEmail gives a different
 * address on every call, so accounts do not collide between runs.
 */
#include "support/authtestbackend.h"
#include "support/testpaths.h"
#include "support/testsupport.h"

#include "core/backend/keychainsecurestore.h"
#include "core/base/waitfor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QThread>
#include <QUuid>

#include <stdexcept>

namespace marqen::test {

namespace {

QString gatewayBinary()
{
    // The environment variable wins; otherwise the gateway binary is looked for beside the test
    // executable.
    const QString fromEnvironment = qEnvironmentVariable("MARQEN_BACKEND_BIN");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/marqen-backend");
}

} // namespace

const BackendEnv &BackendEnv::instance()
{
    // A function-local static, so the file is read once. If the read throws, the static is left
    // unset and the next call tries again.
    static const BackendEnv env = [] {
        BackendEnv loaded;
        const QString path = repositoryRoot() + QStringLiteral("/.local/backend.env");
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("backend settings not found at " + path.toStdString()
                                     + ": start the backend with scripts/backend-up");
        // Each line is split at its first '=': "A=b=c" maps A to "b=c". Lines with an empty name
        // or a leading '#' are skipped, and the value is not trimmed.
        for (const QByteArray &line : file.readAll().split('\n')) {
            const int equals = line.indexOf('=');
            if (equals > 0 && !line.startsWith('#'))
                loaded.m_values[QString::fromUtf8(line.left(equals))] = QString::fromUtf8(line.mid(equals + 1));
        }
        return loaded;
    }();
    return env;
}

QString BackendEnv::value(const QString &name) const
{
    const auto found = m_values.find(name);
    // A name that is present with an empty value counts as missing.
    if (found == m_values.end() || found->second.isEmpty())
        throw std::runtime_error(name.toStdString() + " missing from .local/backend.env");
    return found->second;
}

backend::BackendConfig BackendEnv::config() const
{
    return {value(QStringLiteral("MARQEN_BACKEND_URL")), value(QStringLiteral("MARQEN_BACKEND_KEY"))};
}

QString uniqueEmail(const QString &tag)
{
    return tag + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::Id128).left(12)
           + QStringLiteral("@example.com");
}

ExtraGateway::ExtraGateway(QStringList extraArguments)
    : m_arguments(std::move(extraArguments))
{
    start();
}

ExtraGateway::~ExtraGateway()
{
    stop();
}

void ExtraGateway::start()
{
    // Does nothing while a gateway process is already held.
    if (m_process)
        return;
    const auto &env = BackendEnv::instance();
    // The environment starts empty rather than inherited: only PATH and the four settings taken
    // from the file reach the gateway.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    environment.insert(QStringLiteral("MARQEN_DB_URL"), env.value(QStringLiteral("MARQEN_BACKEND_DB_URL")));
    environment.insert(QStringLiteral("MARQEN_AUTH_DB_URL"), env.value(QStringLiteral("MARQEN_BACKEND_AUTH_DB_URL")));
    environment.insert(QStringLiteral("MARQEN_JWT_SECRET"), env.value(QStringLiteral("MARQEN_BACKEND_JWT_SECRET")));
    environment.insert(QStringLiteral("MARQEN_PUBLISHABLE_KEY"), env.value(QStringLiteral("MARQEN_BACKEND_KEY")));
    m_process = std::make_unique<QProcess>();
    m_process->setProcessEnvironment(environment);
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    m_process->setStandardErrorFile(m_dir.filePath(QStringLiteral("gateway.log")), QIODevice::Append);
    // Passes m_port. After stop() the port learned by the previous start is passed again, so url()
    // stays the same across a restart.
    m_process->start(gatewayBinary(), m_arguments
                                          + QStringList{QStringLiteral("--host"), QStringLiteral("127.0.0.1"),
                                                        QStringLiteral("--port"), QString::number(m_port),
                                                        QStringLiteral("--mail-dir"), m_dir.filePath("mail")});
    if (!m_process->waitForStarted(10000))
        throw std::runtime_error("the extra gateway did not start: " + gatewayBinary().toStdString());
    // Its first line names the port it listens on.
    QByteArray line;
    // Reads until a full line arrives or the process stops running; a timed-out wait just loops
    // again while the process runs.
    while (!line.contains('\n') && m_process->state() == QProcess::Running) {
        m_process->waitForReadyRead(10000);
        line += m_process->readAllStandardOutput();
    }
    const int colon = line.lastIndexOf(':');
    if (colon < 0)
        throw std::runtime_error("the extra gateway did not name its port: " + line.toStdString());
    m_port = line.mid(colon + 1).trimmed().toInt();
}

void ExtraGateway::stop()
{
    if (!m_process)
        return;
    // Asks the process to end, and kills it only if it has not finished within 10 seconds.
    m_process->terminate();
    if (!m_process->waitForFinished(10000)) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
    m_process.reset();
}

QString ExtraGateway::url() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

backend::BackendConfig ExtraGateway::config() const
{
    return {url(), BackendEnv::instance().value(QStringLiteral("MARQEN_BACKEND_KEY"))};
}

PrivateKeyring::PrivateKeyring()
{
    // Saved so the destructor can put the caller's bus address back.
    m_previousAddress = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const QString home = m_dir.filePath(QStringLiteral("home"));
    const QString runtime = m_dir.filePath(QStringLiteral("run"));
    QDir().mkpath(home);
    QDir().mkpath(runtime);
    // The runtime folder is made accessible to its owner only.
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    m_bus = std::make_unique<QProcess>();
    m_bus->start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!m_bus->waitForStarted(5000)) {
        m_failure = QStringLiteral("dbus-daemon could not be started");
        return;
    }
    QByteArray address;
    // dbus-daemon prints its address on stdout, because of --print-address=1; reading stops at the
    // first newline, when the daemon exits or when a wait times out.
    while (!address.contains('\n') && m_bus->state() == QProcess::Running && m_bus->waitForReadyRead(5000))
        address += m_bus->readAllStandardOutput();
    address = address.trimmed();
    if (address.isEmpty()) {
        m_failure = QStringLiteral("dbus-daemon gave no address");
        return;
    }
    // Set in this process too, so the secure store probed below, and the tests after it, talk to
    // the private bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);

    // The keyring inherits the rest of the environment but gets a private home and runtime folder,
    // the private bus and no DISPLAY.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(address));
    environment.remove(QStringLiteral("DISPLAY"));
    m_keyring = std::make_unique<QProcess>();
    m_keyring->setProcessEnvironment(environment);
    m_keyring->setStandardOutputFile(QProcess::nullDevice());
    m_keyring->setStandardErrorFile(QProcess::nullDevice());
    m_keyring->start(QStringLiteral("gnome-keyring-daemon"),
                     {QStringLiteral("--unlock"), QStringLiteral("--components=secrets"), QStringLiteral("--foreground")});
    if (!m_keyring->waitForStarted(5000)) {
        m_failure = QStringLiteral("gnome-keyring-daemon could not be started");
        return;
    }
    // The empty password unlocks (and creates) the login keyring.
    m_keyring->write("\n");
    // Closing stdin marks the end of the password.
    m_keyring->closeWriteChannel();

    // Probes up to 50 times, 100 ms apart (about five seconds), until the keyring answers.
    backend::KeychainSecureStore probe(m_dir.path());
    for (int attempt = 0; attempt < 50 && !m_ready; ++attempt) {
        m_ready = run(probe.probe(QStringLiteral("probe")));
        if (!m_ready)
            QThread::msleep(100);
    }
    // The constructor never throws; callers have to check the readiness and failure fields it
    // leaves.
    if (!m_ready)
        m_failure = QStringLiteral("the keyring did not answer on the private bus");
}

PrivateKeyring::~PrivateKeyring()
{
    // The keyring is killed before the bus it is attached to.
    for (auto *process : {m_keyring.get(), m_bus.get()}) {
        if (!process)
            continue;
        process->kill();
        process->waitForFinished(2000);
    }
    // An address that was empty or unset before is removed rather than set to empty.
    if (m_previousAddress.isEmpty())
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_previousAddress);
}

} // namespace marqen::test
