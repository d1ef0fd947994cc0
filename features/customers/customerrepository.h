#pragma once

#include "core/ledger/appdao.h"
#include "core/ledger/databaseservice.h"
#include "features/accounts/accountstatement.h"

#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace marqen::customers {

using ledger::CustomerBalanceSummary;
using ledger::CustomerModel;

// Customers as the screens read and write them. Holds no state: every call uses the database that is open now.
class CustomerRepository
{
public:
    explicit CustomerRepository(ledger::DatabaseService &database);

    [[nodiscard]] std::unique_ptr<ledger::LocalQueryStream>
    watchAll(std::optional<QString> search, ledger::AppDao::Deliver<std::vector<CustomerModel>> onData,
             ledger::AppDao::OnError onError) const;
    [[nodiscard]] std::unique_ptr<ledger::LocalQueryStream>
    watchOne(QString id, ledger::AppDao::Deliver<std::optional<CustomerModel>> onData, ledger::AppDao::OnError onError) const;
    [[nodiscard]] std::unique_ptr<ledger::LocalQueryStream>
    watchBalance(QString id, ledger::AppDao::Deliver<CustomerBalanceSummary> onData, ledger::AppDao::OnError onError) const;
    // Every customer's summary from one grouped query; customers without entries are absent (all zero).
    [[nodiscard]] std::unique_ptr<ledger::LocalQueryStream>
    watchAllBalances(ledger::AppDao::Deliver<std::map<QString, CustomerBalanceSummary>> onData,
                     ledger::AppDao::OnError onError) const;

    // The customer's ledger entries as statement movements, oldest first (ties by entry id).
    [[nodiscard]] std::unique_ptr<ledger::LocalQueryStream>
    watchLedger(QString id, ledger::AppDao::Deliver<std::vector<StatementMovement>> onData,
                ledger::AppDao::OnError onError) const;

    // With an opening balance, it is written with the customer in one transaction.
    QCoro::Task<QString> create(QString name, std::optional<QString> phone, std::optional<QString> notes,
                                std::optional<ledger::OpeningBalance> opening = std::nullopt) const;
    // A dated balance correction with its reason (positive: the customer owes more). Gives the entry's source id.
    QCoro::Task<QString> adjustBalance(QString id, std::int64_t changeMinor, QString reason, QDateTime at) const;
    QCoro::Task<> update(QString id, QString name, std::optional<QString> phone, std::optional<QString> notes) const;
    // Archives the customer (the ledger's "delete"); refused while the balance is not zero.
    QCoro::Task<> remove(QString id) const;

private:
    [[nodiscard]] ledger::AppDao &dao() const;

    ledger::DatabaseService *m_database;
};

} // namespace marqen::customers
