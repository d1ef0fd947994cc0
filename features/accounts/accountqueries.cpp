/*
 * Forwards each watch to the AppDao of the database that is open now and returns the stream that
 * keeps the watch alive. Some results are adapted on the way. Terms are read by a LocalQueryStream
 * run built here and mapped to InvoiceTerms. Balances are converted from CustomerBalance to
 * CustomerBalanceSummary, for one customer or into a map keyed by customer id.
 */
#include "features/accounts/accountqueries.h"

namespace marqen::accounts {

// Only the service pointer is kept; dao() asks for it again on every call, so each watch uses
// whatever database the service has open at that moment.
AccountQueries::AccountQueries(ledger::DatabaseService &database)
    : m_database(&database)
{
}

std::unique_ptr<ledger::LocalQueryStream>
AccountQueries::watchCustomers(std::optional<QString> search,
                               ledger::AppDao::Deliver<std::vector<ledger::CustomerModel>> onData,
                               ledger::AppDao::OnError onError) const
{
    return dao().watchCustomers(std::move(search), std::move(onData), std::move(onError));
}

std::unique_ptr<ledger::LocalQueryStream>
AccountQueries::watchInvoices(ledger::AppDao::Deliver<std::vector<ledger::InvoiceModel>> onData,
                              ledger::AppDao::OnError onError) const
{
    return dao().watchAllInvoices(std::move(onData), std::move(onError));
}

std::unique_ptr<ledger::LocalQueryStream>
AccountQueries::watchPayments(std::optional<QString> search,
                              ledger::AppDao::Deliver<std::vector<ledger::PaymentModel>> onData,
                              ledger::AppDao::OnError onError) const
{
    return dao().watchAllPayments(std::move(search), std::move(onData), std::move(onError));
}

std::unique_ptr<ledger::LocalQueryStream>
AccountQueries::watchTerms(ledger::AppDao::Deliver<std::vector<InvoiceTerms>> onData, ledger::AppDao::OnError onError) const
{
    // The run reads and maps the rows itself, with the connection it is given. The function it
    // returns only hands the result to onData.
    ledger::LocalQueryStream::Run run = [onData = std::move(onData)](SQLite::Database &c) {
        // The list sits behind a shared_ptr because the returned std::function must be copyable,
        // and copying the pointer avoids copying the list.
        auto terms =
            std::make_shared<std::vector<InvoiceTerms>>(InvoiceTerms::fromRows(ledger::AppDao::readInvoiceTerms(c)));
        // The list is moved out to onData rather than copied.
        return std::function<void()>([onData, terms] { onData(std::move(*terms)); });
    };
    return std::make_unique<ledger::LocalQueryStream>(dao().database(), std::move(run), std::move(onError));
}

std::unique_ptr<ledger::LocalQueryStream>
AccountQueries::watchBalance(QString customerId, ledger::AppDao::Deliver<ledger::CustomerBalanceSummary> onData,
                             ledger::AppDao::OnError onError) const
{
    // The DAO's CustomerBalance is turned into a summary before onData sees it.
    return dao().watchBalance(
        std::move(customerId),
        [onData = std::move(onData)](ledger::CustomerBalance balance) {
            onData(ledger::CustomerBalanceSummary::fromBalance(balance));
        },
        std::move(onError));
}

std::unique_ptr<ledger::LocalQueryStream>
AccountQueries::watchAllBalances(ledger::AppDao::Deliver<std::map<QString, ledger::CustomerBalanceSummary>> onData,
                                 ledger::AppDao::OnError onError) const
{
    return dao().watchAllBalances(
        [onData = std::move(onData)](std::vector<ledger::CustomerBalance> balances) {
            // The map is keyed by customer id. If an id came back twice, emplace keeps the first
            // summary.
            std::map<QString, ledger::CustomerBalanceSummary> byCustomer;
            for (const auto &b : balances)
                byCustomer.emplace(b.customerId, ledger::CustomerBalanceSummary::fromBalance(b));
            onData(std::move(byCustomer));
        },
        std::move(onError));
}

} // namespace marqen::accounts
