/*
 * Keeps the online flag in step with a ReachabilityChecker. start asks once and records that
 * answer without a reconnect event, then emits firstAnswer. It then listens to the checker's
 * changes and, when asked to and when available, to Qt's system reachability notifications, each
 * of which triggers a fresh probe. apply is the one place the flag changes. close stops the
 * checker, drops both connections and turns every later apply into a no-op.
 */
#include "core/network/connectivityservice.h"

#include "core/network/reachabilitychecker.h"

#include <QLoggingCategory>
#include <QNetworkInformation>
#include <QPointer>

Q_LOGGING_CATEGORY(lcNetwork, "marqen.network")

namespace marqen::network {

ConnectivityService::ConnectivityService(std::unique_ptr<ReachabilityChecker> checker, bool watchSystem,
                                         QObject *parent)
    : QObject(parent)
    , m_checker(std::move(checker))
    , m_watchSystem(watchSystem)
{
}

ConnectivityService::~ConnectivityService()
{
    close();
}

QCoro::Task<> ConnectivityService::start()
{
    // A repeated call, or a call after close, does nothing, so the listeners are connected only
    // once.
    if (m_started || m_closed)
        co_return;
    m_started = true;
    QPointer<ConnectivityService> self(this);
    auto checking = m_checker->check();
    const bool first = co_await std::move(checking);
    // The service may have been destroyed or closed while the probe ran; the QPointer catches
    // destruction.
    if (!self || m_closed)
        co_return;
    apply(first, false);
    m_answered = true;
    emit firstAnswer();
    // A firstAnswer handler may close or delete the service, so this is checked again before
    // anything is connected.
    if (!self || m_closed)
        co_return;

    connect(m_checker.get(), &ReachabilityChecker::statusChanged, this,
            [this](bool reachable) { apply(reachable, true); });
    m_checker->start();

    // loadDefaultBackend is tried only when no instance exists yet; if it fails, only the
    // checker's periodic probes drive the flag.
    if (m_watchSystem && (QNetworkInformation::instance() || QNetworkInformation::loadDefaultBackend())) {
        connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, this,
                [this] { recheck(); });
    } else if (m_watchSystem) {
        qCDebug(lcNetwork) << "No network-change notifications here; the periodic check alone decides";
    }
}

void ConnectivityService::recheck()
{
    if (m_closed)
        return;
    // A detached coroutine that holds a QPointer, so an answer arriving after the service is
    // destroyed is dropped.
    [](QPointer<ConnectivityService> service) -> QCoro::Task<> {
        auto checking = service->m_checker->check();
        const bool reachable = co_await std::move(checking);
        if (service && !service->m_closed)
            service->apply(reachable, true);
    }(this);
}

void ConnectivityService::apply(bool online, bool mayAnnounce)
{
    if (m_closed)
        return;
    // Computed before m_online changes: going from false to true sets cameBack, while true
    // followed by true does not.
    const bool cameBack = online && !m_online;
    if (m_online != online) {
        m_online = online;
        emit isOnlineChanged();
    }
    if (cameBack && mayAnnounce)
        emit reconnected();
}

void ConnectivityService::close()
{
    if (m_closed)
        return;
    m_closed = true;
    if (m_checker) {
        m_checker->stop();
        disconnect(m_checker.get(), nullptr, this, nullptr);
    }
    if (auto *information = QNetworkInformation::instance())
        disconnect(information, nullptr, this, nullptr);
}

} // namespace marqen::network


