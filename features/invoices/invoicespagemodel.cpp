/*
 * View model of the invoices page. On every change of the account data or the locale, rebuild
 * recomputes the month list, figures, matching invoices and dues, the page, and the QVariantMap
 * rows for the wide table, the narrow cards and the schedule. The filter, view and page setters
 * change stored state and then rebuild, which emits changed; changed in turn drives m_notifier.
 * Printing, sharing and workbook export are coroutines started from invokable methods; they copy
 * what they need before suspending and check the model through a QPointer afterwards. The full
 * constructor owns its account data, documents and correction controller; the test constructor
 * borrows them and has no export, share sheet, database or corrections.
 */
#include "features/invoices/invoicespagemodel.h"

#include "features/invoices/invoicedocuments.h"
#include "features/invoices/invoicescontext.h"
#include "features/invoices/invoicetexts.h"

#include "core/base/localday.h"
#include "core/base/moneyutils.h"
#include "core/documents/excelexportservice.h"
#include "core/documents/pdfservice.h"
#include "core/documents/printwords.h"
#include "core/ledger/correctiondao.h"
#include "core/ledger/databaseservice.h"
#include "core/settings/localeservice.h"
#include "core/settings/noticeservice.h"
#include "features/accounts/accountdata.h"
#include "features/accounts/agingreport.h"
#include "features/accounts/agingsheet.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

Q_LOGGING_CATEGORY(lcInvoicesPage, "marqen.screens.invoices")

namespace marqen::app {

namespace {

using base::MoneyUtils;
using namespace invoicelist;

// Muted, and any value the switch does not list, map to "secondary".
QString toneName(Tone tone)
{
    switch (tone) {
    case Tone::Settled:
        return QStringLiteral("settled");
    case Tone::Info:
        return QStringLiteral("info");
    case Tone::Warning:
        return QStringLiteral("warning");
    case Tone::Overdue:
        return QStringLiteral("overdue");
    case Tone::Muted:
        break;
    }
    return QStringLiteral("secondary");
}

} // namespace

InvoicesPageModel::InvoicesPageModel(QObject *parent)
    : InvoicesPageModel(ContextSource<InvoicesContext>::current(), parent)
{
}

// context.invoiceRepository() is called twice, so the documents and the correction controller each
// get their own repository copy.
InvoicesPageModel::InvoicesPageModel(const InvoicesContext &context, QObject *parent)
    : QObject(parent)
    , m_ownData(std::make_unique<accounts::AccountData>(context.screen.db()))
    , m_data(m_ownData.get())
    , m_locale(context.screen.language())
    , m_notices(context.screen.notify())
    , m_ownDocuments(std::make_unique<InvoiceDocuments>(context.documentService(), context.invoiceRepository()))
    , m_documents(m_ownDocuments.get())
    , m_workbookExport(context.workbookExport)
    , m_sharer(context.sharer)
    , m_database(context.screen.database)
    , m_corrections(std::make_unique<invoices::InvoiceCorrectionController>(context.invoiceRepository(), m_notices,
                                                                           m_locale))
{
    // Every rebuild, and each loading or error change, reaches the notifier through this
    // connection.
    connect(this, &InvoicesPageModel::changed, this, [this] { m_notifier.notify(); });
    connect(m_data, &accounts::AccountData::changed, this, &InvoicesPageModel::rebuild);
    connect(m_data, &accounts::AccountData::loadingChanged, this, &InvoicesPageModel::changed);
    connect(m_data, &accounts::AccountData::errorChanged, this, &InvoicesPageModel::changed);
    // A locale change rebuilds because the rows hold translated labels and formatted dates.
    connect(&m_locale, &settings::LocaleService::localeChanged, this, &InvoicesPageModel::rebuild);
    // The first rebuild makes the properties valid before any data arrives.
    rebuild();
}

// Borrows everything and leaves m_corrections, export, sharer and database unset. It also does not
// follow locale changes, so rows keep the language they were built in.
InvoicesPageModel::InvoicesPageModel(accounts::AccountData &data, settings::LocaleService &locale,
                                     settings::NoticeService &notices, InvoiceDocuments *documents, QObject *parent)
    : QObject(parent)
    , m_data(&data)
    , m_locale(locale)
    , m_notices(notices)
    , m_documents(documents)
{
    connect(this, &InvoicesPageModel::changed, this, [this] { m_notifier.notify(); });
    connect(m_data, &accounts::AccountData::changed, this, &InvoicesPageModel::rebuild);
    connect(m_data, &accounts::AccountData::loadingChanged, this, &InvoicesPageModel::changed);
    connect(m_data, &accounts::AccountData::errorChanged, this, &InvoicesPageModel::changed);
    rebuild();
}

InvoicesPageModel::~InvoicesPageModel() = default;

bool InvoicesPageModel::prepareVoid(const QString &invoiceId)
{
    // Without a correction controller nothing can be voided.
    if (!m_corrections)
        return false;
    for (const ledger::InvoiceModel &invoice : m_data->invoices()) {
        // Only a posted invoice can be voided; an unknown id, a draft or a voided invoice returns
        // false and leaves the controller as it was.
        if (invoice.id == invoiceId && invoice.isPosted()) {
            m_corrections->setInvoice(invoice, {});
            return true;
        }
    }
    return false;
}

bool InvoicesPageModel::loading() const
{
    return m_data->loading();
}

QString InvoicesPageModel::error() const
{
    return m_data->hasError() ? InvoiceTexts::text("load_error", m_locale) : QString();
}

QString InvoicesPageModel::monthFilterText() const
{
    return m_filters.month == u"all" ? InvoiceTexts::text("all_months", m_locale) : m_filters.month;
}

QStringList InvoicesPageModel::monthChoices() const
{
    return QStringList{InvoiceTexts::text("all_months", m_locale)} + m_monthList;
}

int InvoicesPageModel::monthIndex() const
{
    // "all" is choice 0 and the month at list position k is choice k + 1. A stored month that is
    // no longer listed gives −1 + 1 = 0.
    return m_filters.month == u"all" ? 0 : static_cast<int>(m_monthList.indexOf(m_filters.month)) + 1;
}

void InvoicesPageModel::chooseMonth(int index)
{
    // Index 0, or any index out of range, resets the filter to "all".
    setMonthFilter(index > 0 && index <= m_monthList.size() ? m_monthList.at(index - 1) : QStringLiteral("all"));
}

QString InvoicesPageModel::invoiceCountText() const
{
    return QString::number(m_figures.invoiceCount);
}

QString InvoicesPageModel::invoiceValueText() const
{
    return MoneyUtils::formatMinor(m_figures.invoiceValueMinor);
}

QString InvoicesPageModel::creditCountText() const
{
    return QString::number(m_figures.creditAndInstallmentCount);
}

QString InvoicesPageModel::overdueText() const
{
    return MoneyUtils::formatMinor(m_figures.overdueMinor);
}

QString InvoicesPageModel::scheduleTabText() const
{
    return InvoiceTexts::text("schedule_tab", m_locale).arg(m_figures.overdueCount);
}

QString InvoicesPageModel::pageText() const
{
    return invoicelist::pageText(m_pageInfo, matchingCount(), m_locale.isArabic());
}

QVariantList InvoicesPageModel::pageButtons() const
{
    QVariantList buttons;
    for (int index : m_pageInfo.buttons)
        buttons << index;
    return buttons;
}

int InvoicesPageModel::narrowShown() const
{
    return invoicelist::narrowShown(narrowMatching(), m_page);
}

int InvoicesPageModel::narrowMatching() const
{
    // View 0 is the invoice list and view 1 the installment schedule.
    return m_view == 0 ? matchingCount() : static_cast<int>(m_matchingDues.size());
}

QString InvoicesPageModel::narrowNoun() const
{
    return InvoiceTexts::text(m_view == 0 ? "noun_invoice" : "noun_installment", m_locale);
}

// m_matching points into the account data's list, so export gets value copies that stay valid
// after later changes.
std::vector<ledger::InvoiceModel> InvoicesPageModel::matchingInvoices() const
{
    std::vector<ledger::InvoiceModel> result;
    result.reserve(m_matching.size());
    for (const auto *invoice : m_matching)
        result.push_back(*invoice);
    return result;
}

// Each row is repeated across every column, so 2 rows and 3 columns give [[a,a,a],[b,b,b]].
QVariantList InvoicesPageModel::tableRows(const QVariantList &rows, int columns)
{
    QVariantList table;
    table.reserve(rows.size());
    for (const QVariant &row : rows)
        table << QVariant(QVariantList(columns, row));
    return table;
}

void InvoicesPageModel::setView(int view)
{
    // Any value but 1 counts as 0. Unlike chooseView, this keeps the page and skips the rebuild
    // when nothing changed.
    view = view == 1 ? 1 : 0;
    if (view == m_view)
        return;
    m_view = view;
    rebuild();
}

void InvoicesPageModel::chooseView(int view)
{
    m_page = 0;
    m_view = view == 1 ? 1 : 0;
    rebuild();
}

void InvoicesPageModel::setPage(int page)
{
    // Only the lower bound is enforced here; page() clamps the upper end without changing m_page.
    page = std::max(page, 0);
    if (page == m_page)
        return;
    m_page = page;
    rebuild();
}

void InvoicesPageModel::resetPage()
{
    m_page = 0;
    rebuild();
}

void InvoicesPageModel::setSearchText(const QString &text)
{
    // Every filter setter goes back to the first page, since the old page may not exist among the
    // new matches.
    m_filters.search = text;
    resetPage();
}

void InvoicesPageModel::setMethodFilter(const QString &method)
{
    m_filters.method = method;
    resetPage();
}

void InvoicesPageModel::setStatusFilter(const QString &status)
{
    m_filters.status = status;
    resetPage();
}

void InvoicesPageModel::setMonthFilter(const QString &month)
{
    m_filters.month = month;
    resetPage();
}

void InvoicesPageModel::showSchedule(const QString &invoiceId)
{
    m_view = 1;
    m_page = 0;
    // The schedule opens filtered by the invoice id. The search is shared, so the invoice list is
    // filtered by it too until it is cleared.
    m_filters.search = invoiceId;
    rebuild();
}

const ledger::InvoiceModel *InvoicesPageModel::invoiceById(const QString &id) const
{
    for (const auto &invoice : m_data->invoices()) {
        if (invoice.id == id)
            return &invoice;
    }
    return nullptr;
}

void InvoicesPageModel::printInvoice(const QString &invoiceId)
{
    // The result is dropped; any failure is already reported inside runDocument.
    QCoro::connect(runDocument(invoiceId, false), this, [](bool) {});
}

void InvoicesPageModel::shareInvoice(const QString &invoiceId)
{
    QCoro::connect(runDocument(invoiceId, true), this, [](bool) {});
}

QCoro::Task<bool> InvoicesPageModel::runDocument(QString invoiceId, bool share)
{
    // The model may be destroyed while the build, share or print is awaited; self is null then.
    QPointer<InvoicesPageModel> self(this);
    const ledger::InvoiceModel *found = invoiceById(invoiceId);
    bool done = false;
    QString failure;
    // The language is read before the first suspension, so the failure text matches the language
    // at the time of the request.
    const bool arabic = m_locale.isArabic();
    try {
        // An unknown id or missing documents counts as a general failure and is reported as
        // "document_failed".
        if (!found || !m_documents)
            throw std::runtime_error("No such invoice");
        // The invoice is copied because the account data's vector may be replaced while this
        // coroutine is suspended.
        const ledger::InvoiceModel invoice = *found;
        const NameIndex names = indexNames(m_data->customers());
        const auto name = names.constFind(invoice.customerId);
        const std::optional<QString> customerName =
            name != names.constEnd() ? std::optional<QString>(*name) : std::nullopt;
        InvoiceDocuments *documents = m_documents;
        auto building = documents->build(invoice, customerName);
        QByteArray pdf = co_await std::move(building);
        if (share) {
            auto sharing = documents->share(std::move(pdf), QStringLiteral("Invoice_") + invoice.id + QStringLiteral(".pdf"));
            co_await std::move(sharing);
        } else {
            auto printing = documents->print(std::move(pdf), documents::PdfService::kDefaultDocumentName);
            co_await std::move(printing);
        }
        done = true;
    } catch (const documents::PrintError &e) {
        // Printer failures get wording from PrintWords and log the printer's name.
        qCWarning(lcInvoicesPage) << "Invoice not printed:" << e.printerName() << e.what();
        failure = documents::PrintWords::failed(e, arabic);
    } catch (const std::exception &e) {
        qCWarning(lcInvoicesPage) << "Invoice document failed:" << e.what();
        failure = InvoiceTexts::text(QStringLiteral("document_failed"), arabic);
    }
    // The snack is shown only if the model still exists.
    if (!done && self)
        self->m_notices.showErrorSnack(failure);
    co_return done;
}

void InvoicesPageModel::exportWorkbook()
{
    // The route's export service is preferred. Otherwise one is built over the share sheet and
    // held by `own`; with neither, export only logs a warning.
    auto *service = m_workbookExport ? m_workbookExport() : nullptr;
    std::shared_ptr<documents::ExcelExportService> own;
    if (!service) {
        if (!m_sharer) {
            qCWarning(lcInvoicesPage) << "Workbook export failed: no share sheet";
            return;
        }
        own = std::make_shared<documents::ExcelExportService>(m_sharer());
        service = own.get();
    }
    // The lambda captures nothing and takes every input as a parameter, so its coroutine frame
    // owns them after exportWorkbook returns. `keep` holds a locally built service until the
    // export ends.
    auto task = [](documents::ExcelExportService *service, std::shared_ptr<documents::ExcelExportService> keep,
                   std::vector<ledger::CustomerModel> customers, std::vector<ledger::InvoiceModel> invoices,
                   accounts::LedgerSnapshot snapshot, QDate today,
                   std::shared_ptr<ledger::AppDatabase> database) -> QCoro::Task<> {
        try {
            // Every correction goes with them, each with its date and reason.
            std::vector<ledger::LedgerEntryRow> corrections;
            // Without a database, as in the test constructor, the workbook has no corrections.
            if (database) {
                auto reading = database->run(&ledger::CorrectionDao::readAllCorrections);
                corrections = co_await std::move(reading);
            }
            // The aging worksheet is computed on a worker from a copy of the lists.
            auto aging = co_await QtConcurrent::run([snapshot = std::move(snapshot), today] {
                return accounts::agingSheet(
                    snapshot, accounts::AgingReport::build(snapshot, accounts::customerAccounts(snapshot), today));
            });
            auto exporting = service->exportAndShareWorkbook(std::move(customers), std::move(invoices),
                                                             std::move(corrections), std::move(aging));
            co_await std::move(exporting);
        } catch (const std::exception &e) {
            qCWarning(lcInvoicesPage) << "Workbook export failed:" << e.what();
        }
        // Releasing `keep` here ends the life of a service built for this export.
        keep.reset();
    };
    // Everything is taken now: the customers, the invoices matching the current filters, a ledger
    // snapshot and today's date.
    QCoro::connect(task(service, own, m_data->customers(), matchingInvoices(), accounts::LedgerSnapshot::of(*m_data),
                        QDate::currentDate(), m_database ? m_database->db() : nullptr),
                   this, [] {});
}

void InvoicesPageModel::rebuild()
{
    const bool arabic = m_locale.isArabic();
    const auto &invoices = m_data->invoices();
    // Both indexes are rebuilt on each pass; the terms index points into m_data->terms() and is
    // used only within this call.
    const TermsIndex terms = indexTerms(m_data->terms());
    const NameIndex names = indexNames(m_data->customers());
    const std::vector<accounts::ScheduledDue> &dues = m_data->dues();
    const QDateTime now = QDateTime::currentDateTime();

    m_monthList = invoicelist::monthList(invoices);
    m_figures = invoicelist::figures(invoices, terms, dues, now);
    // m_matching holds pointers into m_data->invoices(), so it is rebuilt whenever the account
    // data changes.
    m_matching = matchInvoices(invoices, names, terms, m_filters);
    m_matchingDues = matchDues(dues, names, m_filters.search);
    // page() clamps the page for display, but m_page keeps its stored value.
    m_pageInfo = invoicelist::page(matchingCount(), m_page);

    const auto invoiceRow = [&](const ledger::InvoiceModel &invoice) {
        const QString method = paymentMethod(invoice, terms);
        const auto *t = terms.value(invoice.id, nullptr);
        const QString name = customerName(invoice, names);
        // The months text appears only for installment terms; other methods leave it empty.
        const QString months = t && t->isInstallments()
                                   ? QString::number(t->months) + InvoiceTexts::text(QStringLiteral("months_unit"), arabic)
                                   : QString();
        // Without terms the upfront cell shows a dash.
        const QString upfront = t ? MoneyUtils::formatMinor(t->upfrontMinor) : QStringLiteral("—");
        QString detail;
        if (t && t->isInstallments()) {
            detail = InvoiceTexts::text(QStringLiteral("upfront_detail"), arabic).arg(months, upfront);
        }
        return QVariantMap{
            {QStringLiteral("id"), invoice.id},
            {QStringLiteral("number"), QStringLiteral("#") + invoice.displayNumber()},
            {QStringLiteral("customerId"), invoice.customerId},
            {QStringLiteral("customerName"), name.isEmpty() ? QStringLiteral("—") : name},
            // An unknown customer ("—") has no page to open.
            {QStringLiteral("canOpenCustomer"), !name.isEmpty()},
            {QStringLiteral("date"), base::LocalDay::shown(invoice.invoiceDate().date())},
            {QStringLiteral("methodLabel"), methodLabel(method, arabic)},
            {QStringLiteral("methodTone"), toneName(methodTone(method))},
            {QStringLiteral("monthsText"), months},
            {QStringLiteral("total"), MoneyUtils::formatMinor(invoice.netMinor())},
            {QStringLiteral("upfront"), upfront},
            {QStringLiteral("statusLabel"), statusLabel(invoice.status, arabic)},
            {QStringLiteral("statusTone"), toneName(statusTone(invoice.status))},
            {QStringLiteral("posted"), invoice.isPosted()},
            {QStringLiteral("installmentDetail"), detail},
        };
    };
    const auto dueRow = [&](const accounts::ScheduledDue &due) {
        const auto state = due.stateAt(now);
        const QString name = names.value(due.customerId);
        const QString date = base::LocalDay::shown(due.dueDate);
        return QVariantMap{
            {QStringLiteral("invoiceId"), due.invoiceId},
            {QStringLiteral("customerId"), due.customerId},
            {QStringLiteral("customerName"), name.isEmpty() ? QStringLiteral("—") : name},
            {QStringLiteral("canOpenCustomer"), !name.isEmpty()},
            {QStringLiteral("invoiceShort"), QStringLiteral("#") + due.invoiceId.left(8)},
            {QStringLiteral("number"), due.number},
            {QStringLiteral("dueDate"), date},
            {QStringLiteral("amount"), MoneyUtils::formatMinor(due.amountMinor)},
            {QStringLiteral("remaining"), MoneyUtils::formatMinor(due.remainingMinor)},
            {QStringLiteral("stateLabel"), dueStateLabel(state, arabic)},
            {QStringLiteral("overdue"), state == accounts::ScheduledDue::State::Overdue},
            {QStringLiteral("cardLine"),
             InvoiceTexts::text(QStringLiteral("installment_line"), arabic).arg(QString::number(due.number), date)},
        };
    };

    m_pageRows.clear();
    // first is 1-based. For page 1 of 17 matches, first 9 and last 16 give indexes 8 to 15. With
    // no matches both are 0, so the loop does not run.
    const int firstIndex = m_pageInfo.first > 0 ? m_pageInfo.first - 1 : 0;
    for (int i = firstIndex; i < m_pageInfo.last; ++i)
        m_pageRows << invoiceRow(*m_matching[static_cast<std::size_t>(i)]);
    m_narrowRows.clear();
    // Narrow cards always start at the first match and grow by 6 per page, so page 1 shows the
    // first 12.
    const int shownInvoices = invoicelist::narrowShown(matchingCount(), m_page);
    for (int i = 0; i < shownInvoices; ++i)
        m_narrowRows << invoiceRow(*m_matching[static_cast<std::size_t>(i)]);
    m_dueRows.clear();
    for (const auto &due : m_matchingDues)
        m_dueRows << dueRow(due);
    // The due cards use the same page counter against the number of matching dues.
    m_narrowDueRows = m_dueRows.mid(0, invoicelist::narrowShown(static_cast<int>(m_matchingDues.size()), m_page));
    // changed is emitted once, after all state has been updated.
    emit changed();
}

} // namespace marqen::app
