/*
 * Extends the invoice form controller for the screen: a customer list and the chosen customer,
 * locale-dependent texts, and a save that can go on to print the stored invoice. One constructor
 * builds everything from the current invoices context and owns its account data. The other borrows
 * injected collaborators. Both call wire, which turns the data, saving and locale signals into
 * this class's notify signals. The printing after a save runs on values copied out of the object,
 * so it can finish after the form closes.
 */
#include "features/invoices/invoiceformsession.h"
#include "features/accounts/accountdatasession.h"

#include "features/invoices/invoicedocuments.h"
#include "features/invoices/invoicescontext.h"
#include "features/invoices/invoicetexts.h"

#include "core/base/localday.h"
#include "core/documents/pdfservice.h"
#include "core/documents/printwords.h"
#include "core/ledger/databaseservice.h"
#include "core/settings/localeservice.h"
#include "core/settings/noticeservice.h"
#include "features/accounts/accountdata.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QVariantMap>

Q_LOGGING_CATEGORY(lcInvoiceForm, "marqen.screens.invoiceform")

namespace marqen::app {

// Builds from the invoices context that is current when the object is created.
InvoiceFormSession::InvoiceFormSession(QObject *parent)
    : InvoiceFormSession(ContextSource<InvoicesContext>::current(), parent)
{
}

// This path owns the AccountData it reads; m_data points at it.
InvoiceFormSession::InvoiceFormSession(const InvoicesContext &context, QObject *parent)
    : InvoiceFormController(context.invoiceRepository(), context.screen.notify(), parent)
    , m_ownData(std::make_unique<accounts::AccountData>(context.screen.db()))
    , m_data(m_ownData.get())
    , m_locale(context.screen.language())
    , m_notices(context.screen.notify())
    , m_documents(std::make_shared<InvoiceDocuments>(context.documentService(), context.invoiceRepository()))
{
    wire();
}

// This path borrows the account data, so the caller must keep it alive for the session's lifetime;
// m_ownData stays empty.
InvoiceFormSession::InvoiceFormSession(invoices::InvoiceRepository repository, accounts::AccountData &data,
                                       settings::LocaleService &locale, settings::NoticeService &notices,
                                       std::shared_ptr<InvoiceDocuments> documents, QObject *parent)
    : InvoiceFormController(std::move(repository), notices, parent)
    , m_data(&data)
    , m_locale(locale)
    , m_notices(notices)
    , m_documents(std::move(documents))
{
    wire();
}

InvoiceFormSession::~InvoiceFormSession() = default;

void InvoiceFormSession::wire()
{
    // A reload can rename or remove the chosen customer, so the customer-dependent properties are
    // notified too.
    connect(m_data, &accounts::AccountData::changed, this, [this] {
        emit customersChanged();
        emit customerChanged();
    });
    connect(m_data, &accounts::AccountData::loadingChanged, this, &InvoiceFormSession::customersChanged);
    connect(m_data, &accounts::AccountData::errorChanged, this, &InvoiceFormSession::customersChanged);
    // Editability depends on both the customer data state and busy, so either change re-notifies
    // it.
    connect(this, &InvoiceFormController::savingChanged, this, &InvoiceFormSession::busyChanged);
    connect(this, &InvoiceFormSession::customersChanged, this, &InvoiceFormSession::editableChanged);
    connect(this, &InvoiceFormSession::busyChanged, this, &InvoiceFormSession::editableChanged);
    // Each of these changes what the month, schedule or date texts show.
    for (auto signal : {&invoices::InvoiceFormController::monthsChanged, &invoices::InvoiceFormController::planChanged,
                        &invoices::InvoiceFormController::invoiceDateChanged,
                        &invoices::InvoiceFormController::firstDueDateChanged}) {
        connect(this, signal, this, &InvoiceFormSession::textsChanged);
    }
    connect(&m_locale, &settings::LocaleService::localeChanged, this, &InvoiceFormSession::textsChanged);
}

bool InvoiceFormSession::loading() const
{
    return m_data->loading();
}

QString InvoiceFormSession::error() const
{
    // Only a localized generic message is exposed, not the underlying error.
    return m_data->hasError() ? InvoiceTexts::text("load_error", m_locale) : QString();
}

QVariantList InvoiceFormSession::customers() const
{
    return screens::AccountDataSession::customerEntries(*m_data);
}

QString InvoiceFormSession::customerName() const
{
    const ledger::CustomerModel *customer = screens::AccountDataSession::customerById(*m_data, m_customerId);
    // An id with no matching customer gives an empty name.
    return customer ? customer->name : QString();
}

QString InvoiceFormSession::monthsText() const
{
    return QString::number(months()) + InvoiceTexts::text("months_unit", m_locale);
}

QString InvoiceFormSession::lastInstallmentText() const
{
    return InvoiceTexts::text("last_due", m_locale) + base::LocalDay::shown(lastInstallmentDate().date());
}

QString InvoiceFormSession::scheduleTitle() const
{
    return InvoiceTexts::text("schedule_show", m_locale).arg(months());
}

QString InvoiceFormSession::invoiceDateText() const
{
    return base::LocalDay::shown(invoiceDate().date());
}

QString InvoiceFormSession::firstDueDateText() const
{
    // Reading this text calls firstDueDate, which fixes the default due date from that moment on.
    return base::LocalDay::shown(firstDueDate().date());
}

void InvoiceFormSession::setCustomerId(const QString &id)
{
    if (id == m_customerId)
        return;
    m_customerId = id;
    emit customerChanged();
}

void InvoiceFormSession::save(bool print)
{
    // Fire-and-forget for screens; the result is discarded, and print outcomes arrive through
    // printFinished.
    QCoro::connect(saveTask(print), this, [](bool) {});
}

QCoro::Task<bool> InvoiceFormSession::saveTask(bool print)
{
    // A save already under way, or any other busy state, refuses a second one.
    if (busy())
        co_return false;
    QPointer<InvoiceFormSession> self(this);
    auto saving = InvoiceFormController::save(m_customerId);
    const bool stored = co_await std::move(saving);
    if (!self || !stored)
        co_return false;
    // Marks the form as saved and re-notifies busy, so the screen re-reads busy() after the write.
    m_saved = true;
    emit busyChanged();
    const QString invoiceId = lastSavedInvoiceId();
    // Everything the printing needs is copied before closeRequested, because closing may destroy
    // this object.
    std::shared_ptr<InvoiceDocuments> documents = m_documents;
    settings::NoticeService &notices = m_notices;
    const bool arabic = m_locale.isArabic();
    emit closeRequested();
    if (print) {
        // The form may be gone by now; the printing does not need it.
        const bool printed = co_await printSaved(std::move(documents), invoiceId, notices, arabic);
        // printFinished is emitted only if the form still exists to carry it.
        if (self)
            emit self->printFinished(printed);
    }
    co_return true;
}

// Takes all it uses as arguments, so it runs without the form: read the stored invoice, render it
// with no customer name, then print under the default document name.
QCoro::Task<bool> InvoiceFormSession::printSaved(std::shared_ptr<InvoiceDocuments> documents, QString invoiceId,
                                                 settings::NoticeService &notices, bool arabic)
{
    try {
        if (!documents)
            throw std::runtime_error("No document service");
        auto reading = documents->readInvoice(invoiceId);
        const std::optional<ledger::InvoiceModel> invoice = co_await std::move(reading);
        if (!invoice)
            throw std::runtime_error("Saved invoice not found");
        auto building = documents->build(*invoice, std::nullopt);
        QByteArray pdf = co_await std::move(building);
        auto printing = documents->print(std::move(pdf), documents::PdfService::kDefaultDocumentName);
        // Cancelling the dialog is no failure: nothing to say.
        co_return co_await std::move(printing) != documents::PrintOutcome::Cancelled;
    } catch (const documents::PrintError &e) {
        qCWarning(lcInvoiceForm) << "The saved invoice was not printed:" << e.printerName() << e.what();
        notices.showErrorSnack(InvoiceTexts::text(QStringLiteral("saved_not_printed"), arabic) +
                               documents::PrintWords::failed(e, arabic));
        co_return false;
    } catch (const std::exception &e) {
        qCWarning(lcInvoiceForm) << "Printing the saved invoice failed:" << e.what();
    }
    notices.showErrorSnack(InvoiceTexts::text(QStringLiteral("print_failed"), arabic));
    co_return false;
}

QObject *InvoiceFormSession::accountData() const
{
    // Exposes the account data as a plain QObject for the screen.
    return m_data;
}

} // namespace marqen::app
