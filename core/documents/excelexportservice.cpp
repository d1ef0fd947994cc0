/*
 * Builds the accounting workbook with libxlsxwriter in a temporary folder, then reads the finished
 * file back as bytes. Sheet pairs one worksheet with its next free row and writes each value
 * through the shared text format. generateAccountingWorkbook adds Customers and Invoices first,
 * then Corrections only when entries are given, then Aging only when one is given. One `ok` flag
 * stops all further writing after the first failure, but workbook_close still runs so the library
 * releases the workbook. exportAndShareWorkbook calls it and passes the bytes to the sharer, or
 * returns without sharing when there are none.
 */
#include "core/documents/excelexportservice.h"

#include "core/ledger/corrections.h"
#include "core/documents/documentsharer.h"
#include "core/base/moneyutils.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <xlsxwriter.h>

// Warnings from this file go to the "marqen.export" category.
Q_LOGGING_CATEGORY(lcExport, "marqen.export")

namespace marqen::documents {

namespace {

using base::MoneyUtils;

// Year-month-day without leading zeros, as the shop's accountant reads it (2024-3-7).
QString plainDate(std::int64_t ms)
{
    const QDate d = ledger::localTime(ms).date();
    // arg() on plain integers adds no padding, so 7 March 2024 prints as 2024-3-7 and not
    // 2024-03-07.
    return QStringLiteral("%1-%2-%3").arg(d.year()).arg(d.month()).arg(d.day());
}

// One worksheet and its next free row. Both write calls pass the same text format, so amounts and
// dates keep the text they were given.
class Sheet
{
public:
    // Holds null when the library cannot add the sheet; valid() must be checked before append() is
    // used.
    Sheet(lxw_workbook *workbook, const char *name, lxw_format *text)
        : m_sheet(workbook_add_worksheet(workbook, name)), m_text(text)
    {
    }

    [[nodiscard]] bool valid() const { return m_sheet != nullptr; }

    // Appends one row after the last used one. Empty values stay present as blank cells formatted as text.
    bool append(const QStringList &cells)
    {
        // The list index becomes the column, so cells[0] lands in column A.
        for (int c = 0; c < cells.size(); ++c) {
            const QByteArray utf8 = cells[c].toUtf8();
            const lxw_error error = utf8.isEmpty()
                                        ? worksheet_write_blank(m_sheet, m_row, lxw_col_t(c), m_text)
                                        : worksheet_write_string(m_sheet, m_row, lxw_col_t(c), utf8.constData(), m_text);
            // A failing cell leaves the row unfinished, and m_row is not advanced; callers treat
            // false as the end of all writing.
            if (error != LXW_NO_ERROR) {
                qCWarning(lcExport) << "Could not write a cell:" << lxw_strerror(error);
                return false;
            }
        }
        // The row advances only after every cell of it was written.
        ++m_row;
        return true;
    }

private:
    lxw_worksheet *m_sheet;
    lxw_format *m_text;
    // Zero-based, so the first append, the header, lands in row 0.
    lxw_row_t m_row = 0;
};

} // namespace

// The sharer is used only by exportAndShareWorkbook; generation is static and needs no instance.
ExcelExportService::ExcelExportService(std::shared_ptr<DocumentSharer> sharer) : m_sharer(std::move(sharer)) {}

std::optional<QByteArray> ExcelExportService::generateAccountingWorkbook(const std::vector<ledger::CustomerModel> &customers,
                                                                         const std::vector<ledger::InvoiceModel> &invoices,
                                                                         const std::vector<ledger::LedgerEntryRow> &corrections,
                                                                         const std::optional<AgingSheet> &aging)
{
    // The writer builds its zip in a file; the bytes are read back and the folder removed.
    QTemporaryDir dir;
    // QTemporaryDir deletes the folder and its files when it goes out of scope, so every return
    // below also cleans up.
    if (!dir.isValid()) {
        qCWarning(lcExport) << "No temporary folder for the workbook:" << dir.errorString();
        return std::nullopt;
    }
    // encodeName gives the platform's file-name encoding that the C library expects.
    const QByteArray path = QFile::encodeName(dir.filePath(kFileName));
    // options.tmpdir points into this array, so it must stay alive until workbook_close; it lives
    // to the end of the function. The library's own scratch files then stay inside the temporary
    // folder.
    QByteArray tmpdir = QFile::encodeName(dir.path());
    lxw_workbook_options options{};
    options.tmpdir = tmpdir.data();
    // Null when the workbook cannot be created; nothing has been opened that would need closing.
    lxw_workbook *workbook = workbook_new_opt(path.constData(), &options);
    if (!workbook)
        return std::nullopt;

    // One format object serves every cell of every sheet.
    lxw_format *text = workbook_add_format(workbook);
    format_set_num_format_index(text, 49); // the built-in "@" (text) format

    bool ok = true;
    Sheet customerSheet(workbook, "Customers", text);
    Sheet invoiceSheet(workbook, "Invoices", text);
    // Both sheets are added before any row, so "Customers" comes first and "Invoices" second even
    // when either list is empty.
    ok = customerSheet.valid() && invoiceSheet.valid();
    // `ok &&` skips the header when a sheet is invalid; each later step repeats the same guard.
    ok = ok && customerSheet.append({QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Phone"),
                                     QStringLiteral("Notes"), QStringLiteral("Created Date")});
    for (const auto &c : customers) {
        if (!ok)
            break;
        // Absent phone or notes become empty strings, which append writes as blank text cells.
        ok = customerSheet.append({c.id, c.name, c.phone.value_or(QString()), c.notes.value_or(QString()),
                                   plainDate(c.createdAtMs)});
    }
    ok = ok && invoiceSheet.append({QStringLiteral("Invoice ID"), QStringLiteral("Customer ID"), QStringLiteral("Status"),
                                    QStringLiteral("Total (EGP)"), QStringLiteral("Discount (EGP)"),
                                    QStringLiteral("Net (EGP)"), QStringLiteral("Date"), QStringLiteral("Notes")});
    for (const auto &i : invoices) {
        if (!ok)
            break;
        // Amounts are formatted from minor units without a currency symbol; the net comes from the
        // model's own netMinor().
        ok = invoiceSheet.append({i.id, i.customerId, i.status, base::MoneyUtils::formatMinorNoSymbol(i.totalMinor),
                                  base::MoneyUtils::formatMinorNoSymbol(i.discountMinor),
                                  base::MoneyUtils::formatMinorNoSymbol(i.netMinor()), plainDate(i.invoiceDateMs),
                                  i.notes.value_or(QString())});
    }

    // Worksheets appear in the order they are added, so Corrections sits after Invoices and before
    // Aging. It is skipped when there are no entries or when writing has already failed.
    if (ok && !corrections.empty()) {
        // The Sheet object is local to this block, but the worksheet belongs to the workbook and
        // stays in it.
        Sheet correctionSheet(workbook, "Corrections", text);
        ok = correctionSheet.valid()
            && correctionSheet.append({QStringLiteral("Customer ID"), QStringLiteral("Type"), QStringLiteral("Reference"),
                                       QStringLiteral("Amount (EGP)"), QStringLiteral("Date"), QStringLiteral("Reason")});
        for (const auto &e : corrections) {
            if (!ok)
                break;
            // The amount as it moves the balance: positive when the customer owes more.
            const QString type = ledger::corrections::isOpeningBalance(e.eventType, e.sourceId, e.customerId)
                                     ? QStringLiteral("opening_balance")
                                     : e.eventType;
            // Opening balances get the fixed type "opening_balance"; other entries keep their
            // event type. The reference column holds invoiceOfSource of the source id. The amount
            // is negated, so an entry stored as -5000 minor units is written as the formatted
            // +5000.
            ok = correctionSheet.append({e.customerId, type, ledger::corrections::invoiceOfSource(e.sourceId),
                                         base::MoneyUtils::formatMinorNoSymbol(-e.amountMinor),
                                         plainDate(e.occurredAtMs), e.notes.value_or(QString())});
        }
    }

    // Aging is the fourth sheet when Corrections was written and the third otherwise.
    if (aging && ok) {
        Sheet agingSheet(workbook, "Aging", text);
        // Rows and the totals row share this lambda, so their columns stay aligned: id, name, the
        // four buckets in order, then total.
        const auto cells = [](const AgingSheet::Row &r) {
            return QStringList{r.customerId,
                               r.name,
                               base::MoneyUtils::formatMinorNoSymbol(r.buckets[0]),
                               base::MoneyUtils::formatMinorNoSymbol(r.buckets[1]),
                               base::MoneyUtils::formatMinorNoSymbol(r.buckets[2]),
                               base::MoneyUtils::formatMinorNoSymbol(r.buckets[3]),
                               base::MoneyUtils::formatMinorNoSymbol(r.total)};
        };
        ok = agingSheet.valid()
            && agingSheet.append({QStringLiteral("Customer ID"), QStringLiteral("Name"), QStringLiteral("1-30 days (EGP)"),
                                  QStringLiteral("31-60 days (EGP)"), QStringLiteral("61-90 days (EGP)"),
                                  QStringLiteral("Over 90 days (EGP)"), QStringLiteral("Total (EGP)")});
        for (const AgingSheet::Row &r : aging->rows) {
            if (!ok)
                break;
            ok = agingSheet.append(cells(r));
        }
        // The totals row goes last, and only when every aging row was written.
        ok = ok && agingSheet.append(cells(aging->totals));
    }

    // Closing writes the file; it also frees the workbook when writing failed.
    const lxw_error closed = workbook_close(workbook);
    // Either a failed append or a failed close gives no bytes. Only a close failure is logged
    // here, because append logs its own.
    if (!ok || closed != LXW_NO_ERROR) {
        if (closed != LXW_NO_ERROR)
            qCWarning(lcExport) << "Could not encode the workbook:" << lxw_strerror(closed);
        return std::nullopt;
    }
    // The path is turned back from its encoded form to open the file through Qt.
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    // A zero-byte read counts as failure, so callers never get an empty workbook.
    if (bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

QCoro::Task<> ExcelExportService::exportAndShareWorkbook(std::vector<ledger::CustomerModel> customers,
                                                         std::vector<ledger::InvoiceModel> invoices,
                                                         std::vector<ledger::LedgerEntryRow> corrections,
                                                         std::optional<AgingSheet> aging)
{
    // Generation runs synchronously before the first suspension.
    std::optional<QByteArray> bytes = generateAccountingWorkbook(customers, invoices, corrections, aging);
    if (!bytes)
        co_return;
    // The bytes are moved into the share call, which finishes when the user is done with the share
    // sheet.
    auto sharing = m_sharer->share(std::move(*bytes), kFileName, kMimeType, kSubject);
    co_await std::move(sharing);
}

} // namespace marqen::documents
