/*
 * Gives the payments feature a narrow face over the open ledger: listing goes through the accounts
 * queries, while recording and key lookups go straight to the ledger's data access object. Only a
 * pointer to the database service is kept, so copies of the repository share it, and each call
 * fetches the data access object anew.
 */
#include "features/payments/paymentrepository.h"

#include "features/accounts/accountqueries.h"

#include "core/ledger/databaseservice.h"

namespace marqen::payments {

PaymentRepository::PaymentRepository(ledger::DatabaseService &database)
    : m_database(&database)
{
}

std::unique_ptr<ledger::LocalQueryStream> PaymentRepository::watchAll(std::optional<QString> search,
                                                                  ledger::AppDao::Deliver<std::vector<PaymentModel>> onData,
                                                                  ledger::AppDao::OnError onError) const
{
    // A fresh AccountQueries over the same database is built for each call; the caller owns the
    // returned stream.
    return accounts::AccountQueries(*m_database).watchPayments(std::move(search), std::move(onData), std::move(onError));
}

QCoro::Task<> PaymentRepository::addPayment(std::int64_t amountMinor, QString customerId, QString idempotencyKey,
                                            std::optional<QString> notes, QDateTime paymentDate) const
{
    auto task = m_database->dao().addPayment(
        amountMinor, std::move(customerId), std::move(idempotencyKey), std::move(notes), std::move(paymentDate));
    co_await std::move(task);
}

QCoro::Task<std::optional<QString>> PaymentRepository::paymentIdForKey(QString idempotencyKey) const
{
    auto task = m_database->dao().paymentIdForKey(std::move(idempotencyKey));
    co_return co_await std::move(task);
}

} // namespace marqen::payments
