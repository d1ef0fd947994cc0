#include "features/invoices/invoicescontext.h"

#include <stdexcept>

namespace marqen::app {

namespace {
ContextSource<InvoicesContext> &source()
{
    static ContextSource<InvoicesContext> s;
    return s;
}
} // namespace

invoices::InvoiceRepository InvoicesContext::invoiceRepository() const
{
    if (auto *registered = repository ? repository() : nullptr)
        return *registered;
    return invoices::InvoiceRepository(screen.db());
}

documents::PdfService &InvoicesContext::documentService() const
{
    if (!pdf)
        throw std::logic_error("A screen asked for a service its context does not hold");
    return *pdf;
}

void InvoicesContext::provide(std::function<InvoicesContext()> make)
{
    source().provide(std::move(make));
}

InvoicesContext InvoicesContext::current()
{
    return source().current();
}

} // namespace marqen::app
