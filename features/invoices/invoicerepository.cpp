#include "features/invoices/invoicerepository.h"

#include "core/services/databaseservice.h"

namespace marqen::invoices {

InvoiceRepository::InvoiceRepository(services::ServiceRegistry &registry)
    : m_registry(registry)
{
}

db::AppDao &InvoiceRepository::dao() const
{
    return m_registry.get<services::DatabaseService>().dao();
}

std::unique_ptr<db::LocalQueryStream> InvoiceRepository::watchAll(db::AppDao::Deliver<std::vector<InvoiceModel>> onData,
                                                                  db::AppDao::OnError onError) const
{
    return dao().watchAllInvoices(std::move(onData), std::move(onError));
}

std::unique_ptr<db::LocalQueryStream> InvoiceRepository::watchOne(QString id,
                                                                  db::AppDao::Deliver<std::optional<InvoiceModel>> onData,
                                                                  db::AppDao::OnError onError) const
{
    return dao().watchInvoice(std::move(id), std::move(onData), std::move(onError));
}

std::unique_ptr<db::LocalQueryStream> InvoiceRepository::watchTermRows(db::AppDao::Deliver<db::SqlRows> onData,
                                                                       db::AppDao::OnError onError) const
{
    return dao().watchInvoiceTerms(std::move(onData), std::move(onError));
}

std::unique_ptr<db::LocalQueryStream> InvoiceRepository::watchTerms(
    db::AppDao::Deliver<std::vector<InvoiceTerms>> onData, db::AppDao::OnError onError) const
{
    db::LocalQueryStream::Run run = [onData = std::move(onData)](SQLite::Database &c) {
        auto terms =
            std::make_shared<std::vector<InvoiceTerms>>(InvoiceTerms::fromRows(db::AppDao::readInvoiceTerms(c)));
        return std::function<void()>([onData, terms] { onData(std::move(*terms)); });
    };
    return std::make_unique<db::LocalQueryStream>(dao().database(), std::move(run), std::move(onError));
}

QCoro::Task<std::vector<InvoiceItemModel>> InvoiceRepository::getItems(QString id) const
{
    auto task = dao().getInvoiceItems(std::move(id));
    co_return co_await std::move(task);
}

QCoro::Task<QString> InvoiceRepository::createWithTerms(db::NewInvoice invoice) const
{
    auto task = dao().createInvoiceWithTerms(std::move(invoice));
    co_return co_await std::move(task);
}

} // namespace marqen::invoices
