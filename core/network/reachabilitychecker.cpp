/*
 * Probes the backend with one GET and turns the outcome into a reachable flag. check sends the
 * request and passes the answer to record. record emits statusChanged only when the answer differs
 * from an earlier one. The timer started by start calls probeInBackground, which runs check as a
 * detached coroutine.
 */
#include "core/network/reachabilitychecker.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <qcoro/qcoronetworkreply.h>

namespace marqen::network {

ReachabilityChecker::ReachabilityChecker(QUrl probeUrl, QByteArray apiKey, int intervalMs, int timeoutMs,
                                         QObject *parent)
    : QObject(parent)
    , m_probeUrl(std::move(probeUrl))
    , m_apiKey(std::move(apiKey))
    , m_timeoutMs(timeoutMs)
    , m_network(new QNetworkAccessManager(this))
{
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &ReachabilityChecker::probeInBackground);
}

ReachabilityChecker::~ReachabilityChecker() = default;

void ReachabilityChecker::start()
{
    m_timer.start();
}

void ReachabilityChecker::stop()
{
    m_timer.stop();
}

void ReachabilityChecker::probeInBackground()
{
    // A tick is skipped while a probe is still running, so probes never overlap.
    if (m_probing)
        return;
    [](QPointer<ReachabilityChecker> checker) -> QCoro::Task<> {
        checker->m_probing = true;
        auto checking = checker->check();
        co_await std::move(checking);
        // The checker may be gone by the time the probe ends, so m_probing is only reset while it
        // still exists.
        if (checker)
            checker->m_probing = false;
    }(this);
}

QCoro::Task<bool> ReachabilityChecker::check()
{
    // With no URL the answer is unreachable at once, but it still goes through record, so a change
    // is still reported.
    if (m_probeUrl.isEmpty()) {
        record(false);
        co_return false;
    }
    QPointer<ReachabilityChecker> self(this);
    QNetworkRequest request(m_probeUrl);
    request.setTransferTimeout(m_timeoutMs);
    request.setRawHeader("apikey", m_apiKey);
    // Every probe opens a fresh connection, so a stopped server is noticed rather than a pooled socket reused.
    request.setRawHeader("Connection", "close");
    QPointer<QNetworkReply> reply = m_network->get(request);
    co_await reply.data();
    // If the checker or the reply was destroyed during the wait, the result is false and nothing
    // is recorded.
    if (!self || !reply)
        co_return false;
    // Any HTTP status counts as reachable, even 404 or 500; a timeout or connection failure
    // carries no status, which reads as 0 and gives false.
    const bool reachable = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() > 0;
    reply->deleteLater();
    record(reachable);
    co_return reachable;
}

void ReachabilityChecker::record(bool reachable)
{
    // The first answer only sets m_lastAnswer; only a later answer that differs emits a signal.
    const bool changed = m_lastAnswer.has_value() && *m_lastAnswer != reachable;
    m_lastAnswer = reachable;
    if (changed)
        emit statusChanged(reachable);
}

} // namespace marqen::network
