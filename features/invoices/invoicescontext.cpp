/*
 * Turns the context's services into what the invoices pages use: a repository, taken from the
 * route or made over the open ledger, and the PDF service, which must be present.
 */
#include "features/invoices/invoicescontext.h"

#include <stdexcept>

namespace marqen::app {

invoices::InvoiceRepository InvoicesContext::invoiceRepository() const
{
    // A registration that is missing, or that returns null, falls back to a repository over the
    // open ledger.
    if (auto *registered = repository ? repository() : nullptr)
        return *registered;
    return invoices::InvoiceRepository(screen.db());
}

documents::PdfService &InvoicesContext::documentService() const
{
    // A missing PDF service throws.
    if (!pdf)
        throw std::logic_error("A screen asked for a service its context does not hold");
    return *pdf;
}

} // namespace marqen::app
