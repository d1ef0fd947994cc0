#pragma once

#include "core/database/appdao.h"
#include "core/services/serviceregistry.h"
#include "features/customers/accountstatement.h"

#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace marqen::customers {

using db::CustomerBalanceSummary;
using db::CustomerModel;

// Customers as the screens read and write them. Holds no state: every call uses the database that is open now.
class CustomerRepository
{
public:
    explicit CustomerRepository(services::ServiceRegistry &registry = services::ServiceRegistry::global());

    [[nodiscard]] std::unique_ptr<db::LocalQueryStream>
    watchAll(std::optional<QString> search, db::AppDao::Deliver<std::vector<CustomerModel>> onData,
             db::AppDao::OnError onError) const;
    [[nodiscard]] std::unique_ptr<db::LocalQueryStream>
    watchOne(QString id, db::AppDao::Deliver<std::optional<CustomerModel>> onData, db::AppDao::OnError onError) const;
    [[nodiscard]] std::unique_ptr<db::LocalQueryStream>
    watchBalance(QString id, db::AppDao::Deliver<CustomerBalanceSummary> onData, db::AppDao::OnError onError) const;
    // Every customer's summary from one grouped query; customers without entries are absent (all zero).
    [[nodiscard]] std::unique_ptr<db::LocalQueryStream>
    watchAllBalances(db::AppDao::Deliver<std::map<QString, CustomerBalanceSummary>> onData,
                     db::AppDao::OnError onError) const;

    // The customer's ledger entries as statement movements, oldest first (ties by entry id).
    [[nodiscard]] std::unique_ptr<db::LocalQueryStream>
    watchLedger(QString id, db::AppDao::Deliver<std::vector<StatementMovement>> onData,
                db::AppDao::OnError onError) const;

    QCoro::Task<QString> create(QString name, std::optional<QString> phone, std::optional<QString> notes) const;
    QCoro::Task<> update(QString id, QString name, std::optional<QString> phone, std::optional<QString> notes) const;
    // Archives the customer (the ledger's "delete").
    QCoro::Task<> remove(QString id) const;

private:
    [[nodiscard]] db::AppDao &dao() const;

    services::ServiceRegistry &m_registry;
};

} // namespace marqen::customers
