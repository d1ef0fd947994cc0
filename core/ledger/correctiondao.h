#pragma once

#include "core/ledger/appdatabase.h"
#include "core/ledger/ledgermodels.h"
#include "core/ledger/localquerystream.h"

#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace SQLite {
class Database;
}

namespace marqen::ledger {

// A debt (positive) or credit (negative) the customer brought from before the ledger, as of a day. Minor units.
struct OpeningBalance
{
    std::int64_t amountMinor = 0;
    QDateTime asOf;
};

// Corrections of the ledger without deleting anything: voids, returns and balance corrections, each one transaction
// with its outbox rows, followed by one change notice. Reasons are required and trimmed; every entry is dated.
// Refusals: ArgumentError "A reason is required", "Invalid correction amount", "Invalid correction date",
// "Return exceeds what the invoice still holds"; StateError "Invoice <id> not found", "Invoice is not posted",
// "Customer <id> not found".
class CorrectionDao
{
public:
    explicit CorrectionDao(std::shared_ptr<AppDatabase> database);

    // Marks a posted invoice "voided" and writes a "reversal" of what it still charges (net − returns), dated `at`
    // (not before the invoice date). Its payments stay: they become the customer's credit or cover other dues.
    QCoro::Task<> voidInvoice(QString invoiceId, QString reason, QDateTime at);
    // A "refund" of `amountMinor` (above 0, at most net − earlier returns) against a posted invoice, dated `at`.
    // Returns the entry's source id.
    QCoro::Task<QString> recordReturn(QString invoiceId, std::int64_t amountMinor, QString reason, QDateTime at);
    // An "adjustment" that moves a live customer's balance by `changeMinor` (positive: owes more), dated `at`.
    // Returns the entry's source id.
    QCoro::Task<QString> adjustBalance(QString customerId, std::int64_t changeMinor, QString reason, QDateTime at);

    // The customer's opening balance entry, inside a job already running on the connection (the customer write
    // joins it to its own transaction). A zero amount writes nothing.
    static void insertOpeningBalanceIn(SQLite::Database &c, const std::string &customerId,
                                       const OpeningBalance &opening, std::int64_t now);

    // Every adjustment, reversal and refund entry of the ledger, oldest first (the workbook's corrections).
    static std::vector<LedgerEntryRow> readAllCorrections(SQLite::Database &c);
    // The reversal and refund entries of one invoice, oldest first.
    static std::vector<LedgerEntryRow> readInvoiceCorrections(SQLite::Database &c, const QString &invoiceId);
    [[nodiscard]] std::unique_ptr<LocalQueryStream>
    watchInvoiceCorrections(QString invoiceId, std::function<void(std::vector<LedgerEntryRow>)> onData,
                            LocalQueryStream::OnError onError) const;

private:
    std::shared_ptr<AppDatabase> m_database;
};

} // namespace marqen::ledger
