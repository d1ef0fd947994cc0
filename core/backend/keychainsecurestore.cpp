/*
 * Stores values in the platform keyring through QtKeychain, one job per call. Probe, read, write
 * and remove each build a job for the profile's service name and hand it to runJob, which waits up
 * to the time-out for its finished signal and returns the result as plain data. Each method then
 * maps that result: a missing entry is none for read and success for remove, probe counts any
 * answer other than a real error as reachable, and everything else becomes a StateError.
 */
#include "core/backend/keychainsecurestore.h"

#include "core/base/errors.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

#include <qt6keychain/keychain.h>
#include <qcoro/qcorosignal.h>

#include <chrono>
#include <memory>

Q_LOGGING_CATEGORY(lcSecureStore, "marqen.securestore")

namespace marqen::backend {

namespace {

// A keyring that does not answer within this time counts as unreachable.
constexpr std::chrono::milliseconds kJobTimeout{15000};

// When the time-out passes first, answered stays false, error stays OtherError, and the texts stay
// empty.
struct JobOutcome
{
    bool answered = false;
    QKeychain::Error error = QKeychain::OtherError;
    QString errorText;
    QString value;
};

// Runs one keychain job to its end. The job is owned here and never falls back to a plain file.
QCoro::Task<JobOutcome> runJob(std::unique_ptr<QKeychain::Job> job)
{
    // With auto-delete off, the unique_ptr alone frees the job when runJob ends, whether it
    // finished or timed out.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    QKeychain::Job *raw = job.get();
    auto finished = qCoro(raw, &QKeychain::Job::finished, kJobTimeout);
    raw->start();
    // Empty when kJobTimeout (15000 ms) passes without a finished signal.
    const auto signalled = co_await std::move(finished);
    JobOutcome outcome;
    if (!signalled)
        co_return outcome;
    outcome.answered = true;
    outcome.error = raw->error();
    outcome.errorText = raw->errorString();
    // Only a read job carries a value; for write and delete jobs the value stays empty.
    if (auto *reading = qobject_cast<QKeychain::ReadPasswordJob *>(raw))
        outcome.value = reading->textData();
    co_return outcome;
}

} // namespace

KeychainSecureStore::KeychainSecureStore(const QString &dataDirectory)
    : m_service(serviceNameFor(dataDirectory))
{
}

QString KeychainSecureStore::serviceNameFor(const QString &dataDirectory)
{
    const QFileInfo info(dataDirectory);
    // An existing folder resolves to its canonical path, so links and relative spellings of one
    // folder give one service name. A folder not yet created uses its cleaned absolute path.
    const QString path = info.exists() ? info.canonicalFilePath() : QDir::cleanPath(info.absoluteFilePath());
    // A digest keeps the name short and free of characters some keyrings refuse; the path is no secret.
    const QByteArray digest = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return QStringLiteral("Marqen profile ") + QString::fromLatin1(digest);
}

QCoro::Task<bool> KeychainSecureStore::probe(QString key)
{
    auto job = std::make_unique<QKeychain::ReadPasswordJob>(m_service);
    job->setKey(key);
    auto running = runJob(std::move(job));
    const JobOutcome outcome = co_await std::move(running);
    if (!outcome.answered) {
        qCDebug(lcSecureStore) << "The keyring did not answer";
        co_return false;
    }
    // EntryNotFound still proves a keyring answered; only other errors and silence count as
    // unreachable.
    if (outcome.error != QKeychain::NoError && outcome.error != QKeychain::EntryNotFound) {
        qCDebug(lcSecureStore) << "No keyring reachable:" << outcome.errorText;
        co_return false;
    }
    co_return true;
}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key)
{
    auto job = std::make_unique<QKeychain::ReadPasswordJob>(m_service);
    job->setKey(key);
    auto running = runJob(std::move(job));
    const JobOutcome outcome = co_await std::move(running);
    // Tested before the general error check, so a missing entry gives none rather than an error.
    if (outcome.answered && outcome.error == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (!outcome.answered || outcome.error != QKeychain::NoError)
        throw StateError(QStringLiteral("The keyring could not be read: ") + outcome.errorText);
    co_return outcome.value;
}

QCoro::Task<> KeychainSecureStore::write(QString key, QString value)
{
    auto job = std::make_unique<QKeychain::WritePasswordJob>(m_service);
    job->setKey(key);
    job->setTextData(value);
    auto running = runJob(std::move(job));
    const JobOutcome outcome = co_await std::move(running);
    if (!outcome.answered || outcome.error != QKeychain::NoError)
        throw StateError(QStringLiteral("The keyring could not be written: ") + outcome.errorText);
}

QCoro::Task<> KeychainSecureStore::remove(QString key)
{
    auto job = std::make_unique<QKeychain::DeletePasswordJob>(m_service);
    job->setKey(key);
    auto running = runJob(std::move(job));
    const JobOutcome outcome = co_await std::move(running);
    // Deleting an entry that is not there counts as success, so removing twice does not throw.
    if (outcome.answered && (outcome.error == QKeychain::NoError || outcome.error == QKeychain::EntryNotFound))
        co_return;
    throw StateError(QStringLiteral("The keyring entry could not be deleted: ") + outcome.errorText);
}

} // namespace marqen::backend
