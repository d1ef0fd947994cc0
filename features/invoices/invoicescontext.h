#pragma once

#include "features/accounts/screencontext.h"
#include "features/invoices/invoicerepository.h"

#include <functional>
#include <memory>

namespace marqen::documents {
class DocumentSharer;
class ExcelExportService;
class PdfService;
}

namespace marqen::app {

// What the invoices' pages are handed when they are made.
struct InvoicesContext
{
    ScreenContext screen;
    // The invoice PDFs' print and share.
    documents::PdfService *pdf = nullptr;
    // What the invoices route registered; null on a route without it.
    std::function<invoices::InvoiceRepository *()> repository;
    std::function<documents::ExcelExportService *()> workbookExport;
    // The platform's share sheet, for a workbook export of a page whose route registered none.
    std::function<std::shared_ptr<documents::DocumentSharer>()> sharer;

    // The registered repository, else one over the open ledger.
    [[nodiscard]] invoices::InvoiceRepository invoiceRepository() const;
    [[nodiscard]] documents::PdfService &documentService() const;
};

} // namespace marqen::app
