/*
 * Keeps the one open ledger database and its AppDao for the current account. switchAccount closes
 * the previous database, opens the one whose file name comes from the account id, attaches it and
 * emits databaseChanged. dao() throws while none is attached.
 */
#include "core/ledger/databaseservice.h"

#include "core/base/errors.h"
#include "core/ledger/ledgeropener.h"

#include <QRegularExpression>

#include <qcoro/qcorofuture.h>

namespace marqen::ledger {

DatabaseService::DatabaseService(QString dataDirectory, QObject *parent)
    : QObject(parent)
    , m_dataDirectory(std::move(dataDirectory))
{
}

DatabaseService::~DatabaseService()
{
    close();
}

std::optional<QString> DatabaseService::fileNameFor(const std::optional<QString> &accountId)
{
    if (!accountId)
        return std::nullopt;
    // Removes every character outside letters, digits, '_' and '-', so "a.b/c" gives
    // "marqen_abc.db".
    static const QRegularExpression unsafe(QStringLiteral("[^a-zA-Z0-9_-]"));
    QString cleaned = *accountId;
    cleaned.remove(unsafe);
    return QStringLiteral("marqen_") + cleaned + QStringLiteral(".db");
}

AppDao &DatabaseService::dao() const
{
    if (!m_dao)
        throw StateError("No database is open");
    return *m_dao;
}

void DatabaseService::attach(std::shared_ptr<AppDatabase> database, std::optional<QString> accountId)
{
    m_account = std::move(accountId);
    m_db = std::move(database);
    m_dao = std::make_unique<AppDao>(m_db);
    emit databaseChanged();
}

QCoro::Task<> DatabaseService::switchAccount(std::optional<QString> accountId)
{
    // Asking again for the open account does nothing, but with no database open, the same account
    // is opened.
    if (accountId == m_account && m_db)
        co_return;
    if (m_db) {
        // The old database and its AppDao are detached before the wait, so dao() throws until the
        // new one is attached.
        std::shared_ptr<AppDatabase> old = std::move(m_db);
        m_dao.reset();
        auto closed = old->close();
        co_await closed;
    }
    // GCC 12 destroys temporaries of a co_await expression twice: keep them in statements of their own.
    const std::optional<QString> fileName = fileNameFor(accountId);
    // A damaged file of the account is kept aside or refused, as this process treats damage.
    auto opening = LedgerOpener::open(m_dataDirectory, fileName);
    std::shared_ptr<AppDatabase> opened = co_await std::move(opening);
    attach(std::move(opened), std::move(accountId));
}

void DatabaseService::close()
{
    m_dao.reset();
    if (m_db) {
        // Blocking, since this also runs from the destructor, which cannot wait on a coroutine.
        m_db->closeBlocking();
        m_db.reset();
    }
}

} // namespace marqen::ledger
