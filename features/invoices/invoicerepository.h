#pragma once

#include "core/ledger/appdao.h"
#include "core/ledger/databaseservice.h"
#include "features/accounts/invoiceterms.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace marqen::invoices {

using ledger::InvoiceItemModel;
using ledger::InvoiceModel;

class InvoiceRepository
{
public:
    explicit InvoiceRepository(ledger::DatabaseService &database);

    [[nodiscard]] std::unique_ptr<ledger::LocalQueryStream>
    watchAll(ledger::AppDao::Deliver<std::vector<InvoiceModel>> onData, ledger::AppDao::OnError onError) const;
    [[nodiscard]] std::unique_ptr<ledger::LocalQueryStream>
    watchOne(QString id, ledger::AppDao::Deliver<std::optional<InvoiceModel>> onData, ledger::AppDao::OnError onError) const;
    // Raw terms rows; the payment-terms rules turn them into InvoiceTerms.
    [[nodiscard]] std::unique_ptr<ledger::LocalQueryStream> watchTermRows(ledger::AppDao::Deliver<ledger::SqlRows> onData,
                                                                      ledger::AppDao::OnError onError) const;
    // Every invoice's terms (archived invoices included), mapped on the database thread.
    [[nodiscard]] std::unique_ptr<ledger::LocalQueryStream>
    watchTerms(ledger::AppDao::Deliver<std::vector<accounts::InvoiceTerms>> onData, ledger::AppDao::OnError onError) const;
    QCoro::Task<std::vector<InvoiceItemModel>> getItems(QString id) const;
    QCoro::Task<QString> createWithTerms(ledger::NewInvoice invoice) const;

    // Corrections of a posted invoice, never an edit: a void (status "voided" and a dated reversal) and returns
    // (dated refunds, at most what the invoice still holds). Reasons are required.
    QCoro::Task<> voidInvoice(QString id, QString reason, QDateTime at) const;
    QCoro::Task<QString> recordReturn(QString id, std::int64_t amountMinor, QString reason, QDateTime at) const;
    // The invoice's reversal and refund entries, oldest first.
    [[nodiscard]] std::unique_ptr<ledger::LocalQueryStream>
    watchCorrections(QString id, ledger::AppDao::Deliver<std::vector<ledger::LedgerEntryRow>> onData,
                     ledger::AppDao::OnError onError) const;

private:
    [[nodiscard]] ledger::AppDao &dao() const;

    ledger::DatabaseService *m_database;
};

} // namespace marqen::invoices
