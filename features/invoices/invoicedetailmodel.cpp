/*
 * Reads one invoice and its lines for a detail page, shows them as display texts, and builds its
 * PDF to print, share or preview. setInvoiceId starts load, which reads through InvoiceDocuments
 * and, when a correction controller exists, hands it the invoice. setInvoiceId also opens a stream
 * of the invoice's correction entries that feeds correctionRows. When the controller reports a
 * correction, the invoice is loaded again. A locale change re-emits loaded and correctionsChanged
 * so texts that depend on the language are read again. run uses the working flag to refuse a
 * second document action while one is running.
 */
#include "features/invoices/invoicedetailmodel.h"

#include "features/invoices/invoicedocuments.h"
#include "features/invoices/invoicescontext.h"
#include "features/invoices/invoicetexts.h"

#include "features/invoices/invoicelistrules.h"
#include "core/base/moneyutils.h"
#include "core/documents/pdfservice.h"
#include "core/documents/printwords.h"
#include "core/settings/localeservice.h"
#include "core/ledger/databaseservice.h"
#include "core/ledger/lineamount.h"
#include "core/settings/localeservice.h"
#include "core/settings/noticeservice.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QVariantMap>

Q_LOGGING_CATEGORY(lcInvoiceDetail, "marqen.screens.invoicedetail")

namespace marqen::app {

namespace {

using base::MoneyUtils;

// Each model gets its own InvoiceDocuments, shared so that running coroutines can keep it alive.
std::shared_ptr<InvoiceDocuments> documentsOf(const InvoicesContext &context)
{
    return std::make_shared<InvoiceDocuments>(context.documentService(), context.invoiceRepository());
}

} // namespace

InvoiceDetailModel::InvoiceDetailModel(QObject *parent)
    : InvoiceDetailModel(ContextSource<InvoicesContext>::current(), parent)
{}

// The controller is built only when both the notice and locale services exist. The language
// callback treats a missing locale as Arabic.
InvoiceDetailModel::InvoiceDetailModel(const InvoicesContext &context, QObject *parent)
    : InvoiceDetailModel(documentsOf(context), [locale = context.screen.locale] { return !locale || locale->isArabic(); },
                         parent,
                         context.screen.notices && context.screen.locale
                             ? std::make_unique<invoices::InvoiceCorrectionController>(
                                   context.invoiceRepository(), *context.screen.notices, *context.screen.locale)
                             : nullptr,
                         context.invoiceRepository(), context.screen.locale)
{}

InvoiceDetailModel::InvoiceDetailModel(std::shared_ptr<InvoiceDocuments> documents, std::function<bool()> arabic,
                                       QObject *parent, std::unique_ptr<invoices::InvoiceCorrectionController> corrections,
                                       std::optional<invoices::InvoiceRepository> repository,
                                       settings::LocaleService *locale)
    : QObject(parent)
    , m_documents(std::move(documents))
    , m_arabic(std::move(arabic))
    , m_corrections(std::move(corrections))
    , m_repository(std::move(repository))
    , m_locale(locale)
{
    // A void or a return changes the invoice: read it again.
    if (m_corrections)
        connect(m_corrections.get(), &invoices::InvoiceCorrectionController::corrected, this,
                [this] { QCoro::connect(load(), this, [] {}); });
    // Language-dependent properties are recomputed by re-emitting the signals they notify on.
    if (m_locale)
        connect(m_locale, &settings::LocaleService::localeChanged, this, [this] {
            emit loaded();
            emit correctionsChanged();
        });
}

QString InvoiceDetailModel::statusLabel() const
{
    if (!m_invoice)
        return {};
    // A missing locale counts as Arabic, here and in correctionRows.
    return invoicelist::statusLabel(m_invoice->status, !m_locale || m_locale->isArabic());
}

QVariantList InvoiceDetailModel::correctionRows() const
{
    const bool arabic = !m_locale || m_locale->isArabic();
    QVariantList rows;
    for (const ledger::LedgerEntryRow &row : m_correctionRows) {
        // A reversal entry is labelled as the void; any other event type is labelled as a return.
        const bool reversal = row.eventType == u"reversal";
        rows << QVariantMap{
            {QStringLiteral("label"),
             invoices::InvoiceCorrectionController::text(reversal ? QStringLiteral("void_title")
                                                                  : QStringLiteral("return_action"),
                                                         arabic)},
            {QStringLiteral("date"), row.occurredAt().date().toString(QStringLiteral("yyyy-MM-dd"))},
            {QStringLiteral("amount"), MoneyUtils::formatMinor(row.amountMinor)},
            {QStringLiteral("reason"), row.notes.value_or(QString())},
        };
    }
    return rows;
}

void InvoiceDetailModel::watchCorrections()
{
    // There is one stream per model: a second call, an empty id or a missing repository does
    // nothing.
    if (m_correctionStream || m_invoiceId.isEmpty() || !m_repository)
        return;
    // The callbacks may run after the model is destroyed; the QPointer makes them do nothing then.
    QPointer<InvoiceDetailModel> self(this);
    // A stream that cannot be opened is logged, and the page simply lists no corrections.
    try {
        m_correctionStream = m_repository->watchCorrections(
            m_invoiceId,
            [self](std::vector<ledger::LedgerEntryRow> rows) {
                if (!self)
                    return;
                // Each delivery replaces the whole list.
                self->m_correctionRows = std::move(rows);
                emit self->correctionsChanged();
            },
            [](const QString &error) { qCWarning(lcInvoiceDetail) << "Corrections not read:" << error; });
    } catch (const std::exception &e) {
        qCWarning(lcInvoiceDetail) << "Corrections not watched:" << e.what();
    }
}

InvoiceDetailModel::~InvoiceDetailModel() = default;

QString InvoiceDetailModel::displayNumber() const
{
    return m_invoice ? m_invoice->displayNumber() : QString();
}

QString InvoiceDetailModel::status() const
{
    return m_invoice ? m_invoice->status : QString();
}

QString InvoiceDetailModel::dateText() const
{
    return m_invoice ? m_invoice->invoiceDate().date().toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QVariantList InvoiceDetailModel::lines() const
{
    QVariantList rows;
    for (const auto &line : m_lines) {
        rows << QVariantMap{
            {QStringLiteral("description"), line.description},
            {QStringLiteral("quantityPrice"),
             QString::number(line.quantity) + QStringLiteral(" × ") + MoneyUtils::formatMinor(line.unitPriceMinor)},
            {QStringLiteral("lineTotal"),
             MoneyUtils::formatMinor(
                 ledger::lineAmountMinor(line.quantity, line.unitPriceMinor, line.discountMinor).value_or(0))},
        };
    }
    return rows;
}

QString InvoiceDetailModel::notes() const
{
    return m_invoice ? m_invoice->notes.value_or(QString()).trimmed() : QString();
}

QString InvoiceDetailModel::totalText() const
{
    return m_invoice ? m_invoice->formattedTotal() : QString();
}

bool InvoiceDetailModel::hasDiscount() const
{
    return m_invoice && m_invoice->discountMinor > 0;
}

QString InvoiceDetailModel::discountText() const
{
    // The discount is shown as a subtraction, prefixed with a minus sign.
    return m_invoice ? QStringLiteral("- ") + MoneyUtils::formatMinor(m_invoice->discountMinor) : QString();
}

QString InvoiceDetailModel::netText() const
{
    return m_invoice ? m_invoice->formattedNet() : QString();
}

void InvoiceDetailModel::setInvoiceId(const QString &id)
{
    // Only the first id counts; later assignments are ignored.
    if (m_started)
        return;
    m_started = true;
    m_invoiceId = id;
    QCoro::connect(load(), this, [] {});
    // The watch starts right away and does not wait for the load to finish.
    watchCorrections();
}

QCoro::Task<> InvoiceDetailModel::load()
{
    QPointer<InvoiceDetailModel> self(this);
    std::optional<ledger::InvoiceModel> invoice;
    std::vector<ledger::InvoiceItemModel> lines;
    if (!m_invoiceId.isEmpty() && m_documents) {
        // A local copy keeps InvoiceDocuments alive across the awaits, even if the model goes
        // away.
        std::shared_ptr<InvoiceDocuments> documents = m_documents;
        try {
            auto reading = documents->readInvoice(m_invoiceId);
            invoice = co_await std::move(reading);
            // Lines are read only for an invoice that was found.
            if (invoice) {
                auto readingLines = documents->readLines(*invoice);
                lines = co_await std::move(readingLines);
            }
        } catch (const std::exception &e) {
            qCWarning(lcInvoiceDetail) << "Invoice not read:" << e.what();
        }
    }
    // If the model was destroyed during the reads, its state is not touched.
    if (!self)
        co_return;
    // A failed or empty read still ends loading, with found false and no lines.
    m_invoice = std::move(invoice);
    m_lines = std::move(lines);
    m_loading = false;
    // The controller is refreshed after every load, which also clears what was typed in its
    // dialogs.
    if (m_invoice && m_corrections)
        m_corrections->setInvoice(*m_invoice, m_lines);
    emit loaded();
}

void InvoiceDetailModel::printDocument()
{
    QCoro::connect(run(Action::Print), this, [](bool) {});
}

void InvoiceDetailModel::shareDocument()
{
    QCoro::connect(run(Action::Share), this, [](bool) {});
}

void InvoiceDetailModel::previewDocument()
{
    QCoro::connect(run(Action::Preview), this, [](bool) {});
}

QCoro::Task<bool> InvoiceDetailModel::run(Action action)
{
    // With no invoice, no documents, or an action already running, it returns false without
    // starting.
    if (!m_invoice || !m_documents || m_working)
        co_return false;
    QPointer<InvoiceDetailModel> self(this);
    std::shared_ptr<InvoiceDocuments> documents = m_documents;
    // These are copies because the awaits below may outlast the model, or a reload may replace its
    // invoice.
    const ledger::InvoiceModel invoice = *m_invoice;
    const std::vector<ledger::InvoiceItemModel> lines = m_lines;
    const QString name = QStringLiteral("Invoice_") + invoice.displayNumber();
    // working is raised before the PDF is built and lowered only if the model still exists.
    m_working = true;
    emit workingChanged();
    bool done = false;
    QString failure;
    const bool arabic = !m_arabic || m_arabic();
    try {
        // The PDF is built synchronously; only printing and sharing are awaited.
        QByteArray pdf = documents->pdf().generateInvoicePdf(invoice, std::nullopt, lines);
        if (action == Action::Print) {
            auto printing = documents->print(std::move(pdf), name);
            co_await std::move(printing);
        } else if (action == Action::Share) {
            auto sharing = documents->share(std::move(pdf), name + QStringLiteral(".pdf"));
            co_await std::move(sharing);
        } else if (self) {
            self->m_previewPdf = std::move(pdf);
            emit self->previewReady();
        }
        done = true;
    } catch (const documents::PrintError &e) {
        qCWarning(lcInvoiceDetail) << "Invoice not printed:" << e.printerName() << e.what();
        failure = documents::PrintWords::failed(e, arabic);
    } catch (const std::exception &e) {
        qCWarning(lcInvoiceDetail) << "Invoice document failed:" << e.what();
        failure = InvoiceTexts::text(QStringLiteral("document_failed"), arabic);
    }
    // A destroyed model still returns the outcome, but no state or signal is touched.
    if (!self)
        co_return done;
    m_working = false;
    emit workingChanged();
    if (!done)
        emit documentFailed(failure);
    co_return done;
}

} // namespace marqen::app
