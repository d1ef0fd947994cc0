#pragma once

#include "core/database/appdao.h"
#include "core/services/serviceregistry.h"
#include "features/invoices/invoiceterms.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace marqen::invoices {

using db::InvoiceItemModel;
using db::InvoiceModel;

class InvoiceRepository
{
public:
    explicit InvoiceRepository(services::ServiceRegistry &registry = services::ServiceRegistry::global());

    [[nodiscard]] std::unique_ptr<db::LocalQueryStream>
    watchAll(db::AppDao::Deliver<std::vector<InvoiceModel>> onData, db::AppDao::OnError onError) const;
    [[nodiscard]] std::unique_ptr<db::LocalQueryStream>
    watchOne(QString id, db::AppDao::Deliver<std::optional<InvoiceModel>> onData, db::AppDao::OnError onError) const;
    // Raw terms rows; the payment-terms rules turn them into InvoiceTerms.
    [[nodiscard]] std::unique_ptr<db::LocalQueryStream> watchTermRows(db::AppDao::Deliver<db::SqlRows> onData,
                                                                      db::AppDao::OnError onError) const;
    // Every invoice's terms (archived invoices included), mapped on the database thread.
    [[nodiscard]] std::unique_ptr<db::LocalQueryStream>
    watchTerms(db::AppDao::Deliver<std::vector<InvoiceTerms>> onData, db::AppDao::OnError onError) const;
    QCoro::Task<std::vector<InvoiceItemModel>> getItems(QString id) const;
    QCoro::Task<QString> createWithTerms(db::NewInvoice invoice) const;

private:
    [[nodiscard]] db::AppDao &dao() const;

    services::ServiceRegistry &m_registry;
};

} // namespace marqen::invoices
