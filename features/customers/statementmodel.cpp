/*
 * Backs the customer statement page. It keeps the customer's name, phone and outstanding balance
 * from the account snapshot, and holds the ledger movements delivered by a live watch. With the
 * applied period it turns those movements into a statement, its display rows and its table cells.
 * Setting the customer id starts the watch; each delivery or failure stores its result and calls
 * refresh. recompute, the base page model's override, reads the snapshot and calls rebuild, which
 * regenerates everything shown from the stored state. Print and export run one document job at a
 * time, guarded by the busy flag.
 */
#include "features/customers/statementmodel.h"

#include "features/customers/statementtable.h"
#include "core/base/moneyutils.h"
#include "core/documents/pdfservice.h"
#include "core/documents/printwords.h"
#include "core/ledger/databaseservice.h"
#include "core/settings/noticeservice.h"
#include "features/customers/customerrepository.h"
#include "features/customers/statementpdfservice.h"

#include <QLoggingCategory>
#include <QPointer>

#include <stdexcept>

namespace marqen::app::screens {

namespace {
Q_LOGGING_CATEGORY(lcStatement, "marqen.screens.statement")
} // namespace

StatementModel::StatementModel(QObject *parent)
    : AccountPageModel(parent)
    , m_period(QDate::currentDate())
{}

StatementModel::~StatementModel() = default;

void StatementModel::setCustomerId(const QString &id)
{
    if (id == m_customerId)
        return;
    m_customerId = id;
    // The watch is started only once, on the first non-empty id, and its stream is held in
    // m_ledgerStream, owned by this model.
    if (!m_ledgerStream && !id.isEmpty()) {
        // The callbacks may run after this model is destroyed; the QPointer turns null then, so
        // each callback checks it before touching any member.
        QPointer<StatementModel> self(this);
        const customers::CustomerRepository repository(context().screen.db());
        m_ledgerStream = repository.watchLedger(
            id,
            [self](std::vector<customers::StatementMovement> movements) {
                if (!self)
                    return;
                self->m_movements = std::move(movements);
                // A fresh delivery clears an earlier failure, so ledgerState returns to ready.
                self->m_ledgerError.reset();
                self->refresh();
            },
            [self](const QString &message) {
                if (!self)
                    return;
                qCWarning(lcStatement) << "Ledger not read:" << message;
                // Movements delivered earlier are kept, but ledgerState reports failed until the
                // next delivery clears this.
                self->m_ledgerError = message;
                self->refresh();
            });
    }
    // Refreshes for the new id whether or not a watch was started by this call.
    refresh();
}

QString StatementModel::subtitle() const
{
    return m_name + QStringLiteral("  ·  ") + m_phone;
}

QString StatementModel::backText() const
{
    const bool inArabic = arabic();
    return StatementTable::text(QStringLiteral("back_customers"), inArabic) + QStringLiteral(" / ") + m_name
           + QStringLiteral(" / ") + StatementTable::text(QStringLiteral("back_statement"), inArabic);
}

QString StatementModel::ledgerState() const
{
    // A failure outranks delivered movements; with neither, the ledger is still loading.
    if (m_ledgerError)
        return QStringLiteral("failed");
    return m_movements ? QStringLiteral("ready") : QStringLiteral("loading");
}

QVariantMap StatementModel::texts() const
{
    return StatementTable::texts(arabic());
}

void StatementModel::pickStart(const QDateTime &day)
{
    // Only the chosen date moves and the shown statement waits for apply, so no refresh is needed;
    // a refused day emits nothing.
    if (m_period.pickStart(day.date()))
        emit changed();
}

void StatementModel::pickEnd(const QDateTime &day)
{
    if (m_period.pickEnd(day.date()))
        emit changed();
}

void StatementModel::apply()
{
    // A refused apply (end before start) keeps the applied period and the shown statement
    // unchanged.
    if (m_period.apply())
        refresh();
}

void StatementModel::thisMonth()
{
    // Chooses and applies in one step, so the statement is rebuilt at once.
    m_period.thisMonth(QDate::currentDate());
    refresh();
}

void StatementModel::print()
{
    // The result is dropped because runDocument already raises the notice and documentFailed on
    // failure; this is the continuation's context object.
    QCoro::connect(runDocument(true), this, [](bool) {});
}

void StatementModel::exportPdf()
{
    QCoro::connect(runDocument(false), this, [](bool) {});
}

void StatementModel::recompute(const AccountSnapshot &data, const QDateTime &)
{
    // Reset before the scan so a customer missing from the snapshot leaves found false and the
    // name and phone empty.
    m_found = false;
    m_name.clear();
    m_phone.clear();
    for (const ledger::CustomerModel &customer : data.customers) {
        if (customer.id == m_customerId) {
            m_found = true;
            m_name = customer.name;
            m_phone = customer.phone.value_or(QString());
            break;
        }
    }
    // A customer without a balance summary shows an outstanding of zero.
    const ledger::CustomerBalanceSummary *balance = data.balanceOf(m_customerId);
    m_outstanding = base::MoneyUtils::formatMinor(balance ? balance->outstanding : 0);
    rebuild();
}

void StatementModel::rebuild()
{
    const bool inArabic = arabic();
    // Built from the applied period, not the chosen one, on every rebuild, so both period changes
    // and new movements reach the statement.
    if (m_movements) {
        m_statement.emplace(m_period.appliedFrom(), *m_movements, m_period.appliedTo());
    } else {
        m_statement.reset();
    }
    // Until the ledger arrives this empty statement is shown, giving no rows, a count of zero and
    // its figures.
    static const customers::AccountStatement empty(QDate(2000, 1, 1).startOfDay(), {}, QDate(2000, 1, 1).startOfDay());
    const customers::AccountStatement &shown = m_statement ? *m_statement : empty;
    m_rows = StatementTable::rows(shown, inArabic);
    m_figures = StatementTable::figures(shown);
    m_countText = StatementTable::countText(m_rows.size(), inArabic);
    m_table.setRows(tableRows(m_rows));
}

QList<TableRows::Row> StatementModel::tableRows(const QVariantList &rows)
{
    // A cell equal to this dash means the row has no credit, and such a cell is not emphasised.
    const QString nothing = QStringLiteral("—");
    const QString primary = QStringLiteral("primaryText");
    QList<TableRows::Row> table;
    table.reserve(rows.size());
    for (const QVariant &entry : rows) {
        const QVariantMap r = entry.toMap();
        const auto field = [&r](const char *key) { return r.value(QLatin1String(key)).toString(); };
        const QString credit = field("credit");
        const bool inFavour = r.value(QStringLiteral("inFavour")).toBool();
        QVariantMap reference = TableRows::text(field("reference"));
        reference.insert(QStringLiteral("muted"), true);
        // A balance in the customer's favour takes the primary tone and carries the row's note.
        QVariantMap balance = TableRows::text(field("balance"), false, inFavour ? primary : QString());
        balance.insert(QStringLiteral("note"), field("note"));
        const bool credited = credit != nothing;
        table.append({TableRows::text(field("date")), TableRows::text(field("description")), reference,
                      TableRows::text(field("debit")), TableRows::text(credit, credited, credited ? primary : QString()),
                      balance});
    }
    return table;
}

QCoro::Task<bool> StatementModel::runDocument(bool printing)
{
    // Nothing starts while a job runs, before the ledger is delivered, or when the customer is not
    // in the snapshot; these calls return false and raise no notice.
    if (m_busy || !m_statement || !m_found)
        co_return false;
    QPointer<StatementModel> self(this);
    settings::NoticeService *notices = context().screen.notices;
    // Default failure text, chosen before any await; a PrintError replaces it with the
    // print-specific words.
    QString failedText = StatementTable::text(QStringLiteral("document_failed"), arabic());
    const bool inArabic = arabic();
    // Busy is raised and announced before the work, so the page can block a second run.
    m_busy = true;
    emit changed();
    bool done = false;
    try {
        if (!context().pdf)
            throw std::logic_error("No document service");
        documents::PdfService &pdf = *context().pdf;
        // An empty phone is passed as no phone at all.
        const std::optional<QString> phone = m_phone.isEmpty() ? std::nullopt : std::optional(m_phone);
        // The document's language comes from the PDF service's profile, not from this page's
        // language.
        QByteArray document = customers::StatementPdfService(pdf.assets())
                                  .generate(m_name, phone, *m_statement, printing, pdf.profile().arabicStatements());
        if (printing) {
            auto task = pdf.printDocument(std::move(document), QStringLiteral("Marqen Statement"));
            co_await std::move(task);
        } else {
            auto task = pdf.shareDocument(std::move(document), QStringLiteral("Marqen_Statement.pdf"));
            co_await std::move(task);
        }
        done = true;
    } catch (const documents::PrintError &error) {
        qCWarning(lcStatement) << "Statement not printed:" << error.printerName() << error.what();
        failedText = documents::PrintWords::failed(error, inArabic);
    } catch (const std::exception &error) {
        qCWarning(lcStatement) << "Statement document failed:" << error.what();
    }
    // The awaits let the model be destroyed meanwhile; in that case no member, signal or notice is
    // touched.
    if (!self)
        co_return done;
    if (!done) {
        if (notices)
            notices->showErrorSnack(failedText);
        emit documentFailed();
    }
    // Busy is dropped after success and failure alike.
    m_busy = false;
    emit changed();
    co_return done;
}

} // namespace marqen::app::screens
