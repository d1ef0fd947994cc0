/*
 * Gives the invoices feature its reads, live watches, creation and corrections over the open
 * ledger. It holds only a pointer to the database service, so copies are cheap, and every call
 * reaches the service's dao at the moment it is made. The service must therefore outlive every
 * copy and every stream it returns. Watches return a stream that the caller owns. Reads, creation
 * and corrections are coroutine tasks that await the dao. Corrections go through a CorrectionDao
 * made for each call over the dao's database.
 */
#include "features/invoices/invoicerepository.h"

#include "features/accounts/accountqueries.h"

#include "core/ledger/databaseservice.h"

namespace marqen::invoices {

// A pointer rather than a reference member keeps the class copyable and assignable;
// InvoicesContext hands it out by value.
InvoiceRepository::InvoiceRepository(ledger::DatabaseService &database)
    : m_database(&database)
{
}

ledger::AppDao &InvoiceRepository::dao() const
{
    return m_database->dao();
}

std::unique_ptr<ledger::LocalQueryStream> InvoiceRepository::watchAll(ledger::AppDao::Deliver<std::vector<InvoiceModel>> onData,
                                                                  ledger::AppDao::OnError onError) const
{
    // A fresh AccountQueries is made per call; it does the mapping to InvoiceModel that watchOne
    // leaves to the dao.
    return accounts::AccountQueries(*m_database).watchInvoices(std::move(onData), std::move(onError));
}

std::unique_ptr<ledger::LocalQueryStream> InvoiceRepository::watchOne(QString id,
                                                                  ledger::AppDao::Deliver<std::optional<InvoiceModel>> onData,
                                                                  ledger::AppDao::OnError onError) const
{
    return dao().watchInvoice(std::move(id), std::move(onData), std::move(onError));
}

std::unique_ptr<ledger::LocalQueryStream> InvoiceRepository::watchTermRows(ledger::AppDao::Deliver<ledger::SqlRows> onData,
                                                                       ledger::AppDao::OnError onError) const
{
    return dao().watchInvoiceTerms(std::move(onData), std::move(onError));
}

std::unique_ptr<ledger::LocalQueryStream> InvoiceRepository::watchTerms(
    ledger::AppDao::Deliver<std::vector<accounts::InvoiceTerms>> onData, ledger::AppDao::OnError onError) const
{
    return accounts::AccountQueries(*m_database).watchTerms(std::move(onData), std::move(onError));
}

QCoro::Task<std::vector<InvoiceItemModel>> InvoiceRepository::getItems(QString id) const
{
    // Parameters are taken by value, so the coroutine frame owns the id across the suspension. The
    // dao call starts before the await.
    auto task = dao().getInvoiceItems(std::move(id));
    co_return co_await std::move(task);
}

QCoro::Task<QString> InvoiceRepository::createWithTerms(ledger::NewInvoice invoice) const
{
    auto task = dao().createInvoiceWithTerms(std::move(invoice));
    co_return co_await std::move(task);
}

QCoro::Task<> InvoiceRepository::voidInvoice(QString id, QString reason, QDateTime at) const
{
    // The CorrectionDao is a local in the coroutine frame, so it lives until the awaited void has
    // finished.
    ledger::CorrectionDao corrections(dao().database());
    auto task = corrections.voidInvoice(std::move(id), std::move(reason), std::move(at));
    co_await std::move(task);
}

QCoro::Task<QString> InvoiceRepository::recordReturn(QString id, std::int64_t amountMinor, QString reason,
                                                     QDateTime at) const
{
    // Its result is returned to the caller as the QString from the awaited task.
    ledger::CorrectionDao corrections(dao().database());
    auto task = corrections.recordReturn(std::move(id), amountMinor, std::move(reason), std::move(at));
    co_return co_await std::move(task);
}

std::unique_ptr<ledger::LocalQueryStream>
InvoiceRepository::watchCorrections(QString id, ledger::AppDao::Deliver<std::vector<ledger::LedgerEntryRow>> onData,
                                    ledger::AppDao::OnError onError) const
{
    // The CorrectionDao here is a temporary that is gone once this call returns; only the returned
    // stream is kept.
    return ledger::CorrectionDao(dao().database())
        .watchInvoiceCorrections(std::move(id), std::move(onData), std::move(onError));
}

} // namespace marqen::invoices
