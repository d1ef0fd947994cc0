/*
 * Drives every collection page's recompute cycle. A change of data, language or clock calls
 * refresh, and a zero-interval single-shot timer merges the changes of one event-loop pass into
 * one start. start copies the ledger into a CollectionInput and runs the subclass's job on a pool
 * thread; finished hands the outcome to apply on the UI thread. m_busy, m_timer, m_watcher and
 * m_again together decide whether a change starts work soon, waits for the pending timer, or
 * reruns after the running computation, whose result is then dropped.
 */
#include "features/collections/collectionspagemodel.h"

#include "features/accounts/accountdata.h"
#include "features/collections/collectionwords.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace marqen::collections {

CollectionsPageModel::CollectionsPageModel(QObject *parent)
    : QObject(parent)
{
    // The data's deliveries come one query at a time; those that arrive together make one computation.
    m_timer.setSingleShot(true);
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &CollectionsPageModel::start);
    connect(&m_watcher, &QFutureWatcher<Result>::finished, this, &CollectionsPageModel::finished);
}

CollectionsPageModel::~CollectionsPageModel()
{
    // The worker reads only its own copies; waiting keeps the pool from outliving what it reports to.
    m_watcher.waitForFinished();
}

QObject *CollectionsPageModel::accountData() const
{
    return m_data;
}

const accounts::AccountData *CollectionsPageModel::data() const
{
    // Null both when nothing is set and when the object set is not an AccountData; accountData()
    // still returns whatever was set.
    return qobject_cast<const accounts::AccountData *>(m_data.data());
}

void CollectionsPageModel::setAccountData(QObject *data)
{
    if (data == m_data)
        return;
    // Cuts the old data's link before switching, so its changes stop triggering refreshes. An
    // object that is not an AccountData gets no link but still causes one refresh.
    disconnect(m_dataConnection);
    m_data = data;
    if (auto *account = qobject_cast<accounts::AccountData *>(data))
        m_dataConnection = connect(account, &accounts::AccountData::changed, this, &CollectionsPageModel::refresh);
    emit accountDataChanged();
    refresh();
}

void CollectionsPageModel::setArabic(bool arabic)
{
    if (arabic == m_arabic)
        return;
    m_arabic = arabic;
    emit arabicChanged();
    refresh();
}

void CollectionsPageModel::setNow(const QDateTime &now)
{
    // Each call refreshes, even when the moment is the same as before.
    m_now = now.isValid() ? std::optional(now) : std::nullopt;
    refresh();
}

QDateTime CollectionsPageModel::now() const
{
    return m_now.value_or(QDateTime::currentDateTime());
}

QString CollectionsPageModel::text(const char *key) const
{
    return collectionText(QLatin1String(key), m_arabic);
}

// busy goes true at once so the page can show its computing state. A change during a computation
// only marks m_again, and one while the timer is pending adds nothing, because the copy is taken
// when the timer fires.
void CollectionsPageModel::refresh()
{
    if (!m_busy) {
        m_busy = true;
        emit busyChanged();
    }
    if (m_watcher.isRunning())
        m_again = true;
    else if (!m_timer.isActive())
        m_timer.start();
}

void CollectionsPageModel::start()
{
    const accounts::AccountData *account = data();
    // While the first lists arrive there is nothing to show; the end of loading is a change of its own.
    if (account && account->loading() && !account->hasError()) {
        m_busy = false;
        emit busyChanged();
        return;
    }
    // The input is shared with the worker and comes back as the result's input, so apply receives
    // the exact lists and day its figures came from.
    auto input = std::make_shared<CollectionInput>();
    if (account)
        input->ledger = accounts::LedgerSnapshot::of(*account);
    input->today = now().date();
    input->arabic = m_arabic;
    m_again = false;
    // job() and onlyCustomer() are evaluated here on the UI thread and captured by value, while
    // narrowing and allocation run on the worker. Any std::exception becomes an error text with an
    // empty outcome.
    m_watcher.setFuture(QtConcurrent::run([input, job = job(), only = onlyCustomer()]() -> Result {
        Result result;
        try {
            if (only)
                input->ledger = input->ledger.ofCustomer(*only);
            input->accounts = accounts::customerAccounts(input->ledger);
            result.outcome = job(*input);
        } catch (const std::exception &error) {
            result.error = QString::fromUtf8(error.what());
        }
        result.input = input;
        return result;
    }));
}

void CollectionsPageModel::finished()
{
    // A change came in while this ran: the result is discarded and the timer schedules a fresh
    // copy, with busy still true.
    if (m_again) {
        m_timer.start();
        return;
    }
    Result result = m_watcher.result();
    // Shows the load error if the computation failed or if the data reports an error; otherwise
    // clears it.
    m_errorText = result.error.isEmpty() ? (data() && data()->hasError() ? text("load_error") : QString())
                                         : text("load_error");
    apply(std::move(result.outcome), std::move(result.input));
    m_ready = true;
    m_busy = false;
    emit changed();
    emit busyChanged();
}

// Returns true once the latest figures are applied, or once start cleared busy during loading
// without applying anything; returns false on timeout.
bool CollectionsPageModel::waitUntilReady(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while ((m_busy || m_timer.isActive() || m_watcher.isRunning()) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return !m_busy;
}

} // namespace marqen::collections
