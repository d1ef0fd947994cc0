/*
 * Turns the customer screens' reads and writes into ledger calls and keeps no state but a pointer
 * to the DatabaseService. Each watch method passes its callbacks on, either to the current DAO or
 * to an AccountQueries made for that call, and gives back the stream the callee returns. Each
 * write method is a coroutine that first makes the DAO's task and then awaits it. Any result or
 * exception passes straight to whoever awaits the repository. watchLedger alone reshapes data: it
 * turns ledger rows into statement movements before handing them on.
 */
#include "features/customers/customerrepository.h"

#include "core/ledger/databaseservice.h"
#include "features/accounts/accountqueries.h"

namespace marqen::customers {

// Only the address is kept, so the DatabaseService must outlive this repository and every stream
// or task it hands out.
CustomerRepository::CustomerRepository(ledger::DatabaseService &database)
    : m_database(&database)
{
}

ledger::AppDao &CustomerRepository::dao() const
{
    // The DAO is asked of the service on each call rather than cached, so each call uses whatever
    // DAO the service gives at that moment.
    return m_database->dao();
}

std::unique_ptr<ledger::LocalQueryStream> CustomerRepository::watchAll(std::optional<QString> search,
                                                                   ledger::AppDao::Deliver<std::vector<CustomerModel>> onData,
                                                                   ledger::AppDao::OnError onError) const
{
    // A temporary AccountQueries is built over the same service for this one call; only the stream
    // it returns outlives the statement.
    return accounts::AccountQueries(*m_database).watchCustomers(std::move(search), std::move(onData), std::move(onError));
}

std::unique_ptr<ledger::LocalQueryStream> CustomerRepository::watchOne(QString id,
                                                                   ledger::AppDao::Deliver<std::optional<CustomerModel>> onData,
                                                                   ledger::AppDao::OnError onError) const
{
    return dao().watchCustomer(std::move(id), std::move(onData), std::move(onError));
}

std::unique_ptr<ledger::LocalQueryStream> CustomerRepository::watchBalance(QString id,
                                                                       ledger::AppDao::Deliver<CustomerBalanceSummary> onData,
                                                                       ledger::AppDao::OnError onError) const
{
    return accounts::AccountQueries(*m_database).watchBalance(std::move(id), std::move(onData), std::move(onError));
}

std::unique_ptr<ledger::LocalQueryStream> CustomerRepository::watchAllBalances(
    ledger::AppDao::Deliver<std::map<QString, CustomerBalanceSummary>> onData, ledger::AppDao::OnError onError) const
{
    return accounts::AccountQueries(*m_database).watchAllBalances(std::move(onData), std::move(onError));
}

std::unique_ptr<ledger::LocalQueryStream> CustomerRepository::watchLedger(
    QString id, ledger::AppDao::Deliver<std::vector<StatementMovement>> onData, ledger::AppDao::OnError onError) const
{
    // The DAO delivers raw LedgerEntryRow values; the wrapping lambda owns onData and converts
    // every row, keeping the DAO's order, so the oldest-first order comes from the DAO query.
    return dao().watchCustomerLedger(
        std::move(id),
        [onData = std::move(onData)](std::vector<ledger::LedgerEntryRow> rows) {
            std::vector<StatementMovement> movements;
            // One movement per row, so reserving the row count avoids reallocation while
            // converting.
            movements.reserve(rows.size());
            for (const auto &row : rows)
                movements.push_back(StatementMovement::fromLedger(row));
            onData(std::move(movements));
        },
        std::move(onError));
}

QCoro::Task<QString> CustomerRepository::create(QString name, std::optional<QString> phone,
                                                std::optional<QString> notes,
                                                std::optional<ledger::OpeningBalance> opening) const
{
    // The task is made before the co_await, and a DAO exception surfaces at the caller's co_await
    // of create. The result is the new customer's id as the DAO reports it.
    auto task = dao().createCustomer(std::move(name), std::move(phone), std::move(notes), std::move(opening));
    co_return co_await std::move(task);
}

QCoro::Task<QString> CustomerRepository::adjustBalance(QString id, std::int64_t changeMinor, QString reason,
                                                       QDateTime at) const
{
    // The CorrectionDao is a local of the coroutine frame, so it stays alive until the awaited
    // correction finishes.
    ledger::CorrectionDao corrections(dao().database());
    auto task = corrections.adjustBalance(std::move(id), changeMinor, std::move(reason), std::move(at));
    co_return co_await std::move(task);
}

QCoro::Task<> CustomerRepository::update(QString id, QString name, std::optional<QString> phone,
                                         std::optional<QString> notes) const
{
    // No result is returned; a failed update reaches the caller only as an exception from the
    // await.
    auto task = dao().updateCustomer(std::move(id), std::move(name), std::move(phone), std::move(notes));
    co_await std::move(task);
}

QCoro::Task<> CustomerRepository::remove(QString id) const
{
    // A refusal, such as a customer with a balance, comes back as an exception that
    // CustomersListModel::remove catches and matches by its message.
    auto task = dao().softDeleteCustomer(std::move(id));
    co_await std::move(task);
}

} // namespace marqen::customers
