#include "features/customers/customerrepository.h"

#include "core/services/databaseservice.h"

namespace marqen::customers {

CustomerRepository::CustomerRepository(services::ServiceRegistry &registry)
    : m_registry(registry)
{
}

db::AppDao &CustomerRepository::dao() const
{
    return m_registry.get<services::DatabaseService>().dao();
}

std::unique_ptr<db::LocalQueryStream> CustomerRepository::watchAll(std::optional<QString> search,
                                                                   db::AppDao::Deliver<std::vector<CustomerModel>> onData,
                                                                   db::AppDao::OnError onError) const
{
    return dao().watchCustomers(std::move(search), std::move(onData), std::move(onError));
}

std::unique_ptr<db::LocalQueryStream> CustomerRepository::watchOne(QString id,
                                                                   db::AppDao::Deliver<std::optional<CustomerModel>> onData,
                                                                   db::AppDao::OnError onError) const
{
    return dao().watchCustomer(std::move(id), std::move(onData), std::move(onError));
}

std::unique_ptr<db::LocalQueryStream> CustomerRepository::watchBalance(QString id,
                                                                       db::AppDao::Deliver<CustomerBalanceSummary> onData,
                                                                       db::AppDao::OnError onError) const
{
    return dao().watchBalance(
        std::move(id),
        [onData = std::move(onData)](db::CustomerBalance balance) {
            onData(CustomerBalanceSummary::fromBalance(balance));
        },
        std::move(onError));
}

std::unique_ptr<db::LocalQueryStream> CustomerRepository::watchAllBalances(
    db::AppDao::Deliver<std::map<QString, CustomerBalanceSummary>> onData, db::AppDao::OnError onError) const
{
    return dao().watchAllBalances(
        [onData = std::move(onData)](std::vector<db::CustomerBalance> balances) {
            std::map<QString, CustomerBalanceSummary> byCustomer;
            for (const auto &b : balances)
                byCustomer.emplace(b.customerId, CustomerBalanceSummary::fromBalance(b));
            onData(std::move(byCustomer));
        },
        std::move(onError));
}

std::unique_ptr<db::LocalQueryStream> CustomerRepository::watchLedger(
    QString id, db::AppDao::Deliver<std::vector<StatementMovement>> onData, db::AppDao::OnError onError) const
{
    return dao().watchCustomerLedger(
        std::move(id),
        [onData = std::move(onData)](std::vector<db::LedgerEntryRow> rows) {
            std::vector<StatementMovement> movements;
            movements.reserve(rows.size());
            for (const auto &row : rows)
                movements.push_back(StatementMovement::fromLedger(row));
            onData(std::move(movements));
        },
        std::move(onError));
}

QCoro::Task<QString> CustomerRepository::create(QString name, std::optional<QString> phone,
                                                std::optional<QString> notes) const
{
    auto task = dao().createCustomer(std::move(name), std::move(phone), std::move(notes));
    co_return co_await std::move(task);
}

QCoro::Task<> CustomerRepository::update(QString id, QString name, std::optional<QString> phone,
                                         std::optional<QString> notes) const
{
    auto task = dao().updateCustomer(std::move(id), std::move(name), std::move(phone), std::move(notes));
    co_await std::move(task);
}

QCoro::Task<> CustomerRepository::remove(QString id) const
{
    auto task = dao().softDeleteCustomer(std::move(id));
    co_await std::move(task);
}

} // namespace marqen::customers
