#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <optional>

class QNetworkAccessManager;

namespace marqen::network {

// Whether the configured backend answers: a small GET of its health endpoint, any HTTP answer counting as
// reachable. Probes in the background at a fixed interval once started and reports each change of the answer.
class ReachabilityChecker final : public QObject
{
    Q_OBJECT

public:
    static constexpr int kDefaultIntervalMs = 15000;
    static constexpr int kDefaultTimeoutMs = 5000;

    // An empty probe URL means there is no backend to reach: every answer is "not reachable".
    ReachabilityChecker(QUrl probeUrl, QByteArray apiKey, int intervalMs = kDefaultIntervalMs,
                        int timeoutMs = kDefaultTimeoutMs, QObject *parent = nullptr);
    ~ReachabilityChecker() override;

    // One probe now; its answer also counts as the checker's status.
    QCoro::Task<bool> check();
    // Starts the periodic probes.
    void start();
    void stop();
    [[nodiscard]] std::optional<bool> lastAnswer() const { return m_lastAnswer; }

signals:
    // The answer differs from the previous one.
    void statusChanged(bool reachable);

private:
    void record(bool reachable);
    void probeInBackground();

    QUrl m_probeUrl;
    QByteArray m_apiKey;
    int m_timeoutMs;
    QNetworkAccessManager *m_network;
    QTimer m_timer;
    bool m_probing = false;
    std::optional<bool> m_lastAnswer;
};

} // namespace marqen::network
