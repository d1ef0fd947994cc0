#pragma once

#include "core/ledger/appdao.h"
#include "core/ledger/databaseservice.h"
#include "features/accounts/invoiceterms.h"

#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace marqen::accounts {

// The watched reads every area's account figures start from: the lists, the terms and the balances. Holds no
// state: every call uses the database that is open now.
class AccountQueries
{
public:
    explicit AccountQueries(ledger::DatabaseService &database);

    [[nodiscard]] std::unique_ptr<ledger::LocalQueryStream>
    watchCustomers(std::optional<QString> search, ledger::AppDao::Deliver<std::vector<ledger::CustomerModel>> onData,
                   ledger::AppDao::OnError onError) const;
    [[nodiscard]] std::unique_ptr<ledger::LocalQueryStream>
    watchInvoices(ledger::AppDao::Deliver<std::vector<ledger::InvoiceModel>> onData, ledger::AppDao::OnError onError) const;
    [[nodiscard]] std::unique_ptr<ledger::LocalQueryStream>
    watchPayments(std::optional<QString> search, ledger::AppDao::Deliver<std::vector<ledger::PaymentModel>> onData,
                  ledger::AppDao::OnError onError) const;
    // Every invoice's terms (archived invoices included), mapped on the database thread.
    [[nodiscard]] std::unique_ptr<ledger::LocalQueryStream>
    watchTerms(ledger::AppDao::Deliver<std::vector<InvoiceTerms>> onData, ledger::AppDao::OnError onError) const;
    [[nodiscard]] std::unique_ptr<ledger::LocalQueryStream>
    watchBalance(QString customerId, ledger::AppDao::Deliver<ledger::CustomerBalanceSummary> onData,
                 ledger::AppDao::OnError onError) const;
    // Every customer's summary from one grouped query; customers without entries are absent (all zero).
    [[nodiscard]] std::unique_ptr<ledger::LocalQueryStream>
    watchAllBalances(ledger::AppDao::Deliver<std::map<QString, ledger::CustomerBalanceSummary>> onData,
                     ledger::AppDao::OnError onError) const;

private:
    [[nodiscard]] ledger::AppDao &dao() const { return m_database->dao(); }

    ledger::DatabaseService *m_database;
};

} // namespace marqen::accounts
