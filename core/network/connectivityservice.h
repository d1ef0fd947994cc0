#pragma once

#include <QObject>

#include <qcoro/qcorotask.h>

#include <memory>

namespace marqen::network {

class ReachabilityChecker;

// Whether the backend can be reached, and the moment it can be again. `isOnline` is false until the first
// answer; `reconnected` fires each time it turns from false to true after that first answer.
class ConnectivityService final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isOnline READ isOnline NOTIFY isOnlineChanged)

public:
    // `watchSystem`: also listen to the operating system's network-change notifications where Qt has a backend.
    explicit ConnectivityService(std::unique_ptr<ReachabilityChecker> checker, bool watchSystem = true,
                                 QObject *parent = nullptr);
    ~ConnectivityService() override;

    [[nodiscard]] bool isOnline() const { return m_online; }
    [[nodiscard]] bool isClosed() const { return m_closed; }
    // The first reachability answer is in (online or not).
    [[nodiscard]] bool hasAnswered() const { return m_answered; }

    // Asks the checker once (no reconnect event for that first answer), then listens. Not awaited at start-up.
    QCoro::Task<> start();
    // Cancels both listeners; no event follows.
    void close();

signals:
    void isOnlineChanged();
    // onReconnect: one event per change from not online to online.
    void reconnected();
    // Once, when the first answer is in: the moment the services' start-up work can tell whether it may go out.
    void firstAnswer();

private:
    void apply(bool online, bool mayAnnounce);
    void recheck();

    std::unique_ptr<ReachabilityChecker> m_checker;
    bool m_watchSystem;
    bool m_online = false;
    bool m_closed = false;
    bool m_started = false;
    bool m_answered = false;
};

} // namespace marqen::network
