#pragma once

#include "core/ledger/ledgermodels.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace marqen::documents {

class DocumentSharer;

// The aging of overdue dues as the workbook's third worksheet, "Aging". Amounts in minor units.
struct AgingSheet
{
    struct Row
    {
        QString customerId;
        QString name;
        std::array<std::int64_t, 4> buckets{}; // 1–30, 31–60, 61–90, over 90 days late
        std::int64_t total = 0;
    };
    std::vector<Row> rows;
    Row totals;
};

// The accounting workbook: customers and invoices as two worksheets, "Customers" then "Invoices", every cell a
// text cell (amounts and dates included; an absent phone or note is an empty cell formatted as text); with an
// aging given, a third worksheet "Aging" after them.
class ExcelExportService
{
public:
    static inline const QString kFileName = QStringLiteral("Marqen_Export.xlsx");
    static inline const QString kMimeType =
        QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
    static inline const QString kSubject = QStringLiteral("Marqen Accounting Export");

    explicit ExcelExportService(std::shared_ptr<DocumentSharer> sharer);

    // The workbook's bytes, in the order given; none when it could not be encoded. With corrections (opening
    // balances, voids, returns, balance corrections: the ledger's adjustment, reversal and refund entries) a third
    // worksheet "Corrections" lists each with its date and reason.
    [[nodiscard]] static std::optional<QByteArray>
    generateAccountingWorkbook(const std::vector<ledger::CustomerModel> &customers,
                               const std::vector<ledger::InvoiceModel> &invoices,
                               const std::vector<ledger::LedgerEntryRow> &corrections = {},
                               const std::optional<AgingSheet> &aging = std::nullopt);

    // Generates the workbook and shares it as one file; nothing is shared when no bytes were produced.
    QCoro::Task<> exportAndShareWorkbook(std::vector<ledger::CustomerModel> customers,
                                         std::vector<ledger::InvoiceModel> invoices,
                                         std::vector<ledger::LedgerEntryRow> corrections = {},
                                         std::optional<AgingSheet> aging = std::nullopt);

private:
    std::shared_ptr<DocumentSharer> m_sharer;
};

} // namespace marqen::documents
