// The accounting workbook, unzipped and read back from its XML.
#include "core/documents/documentsharer.h"
#include "support/testsupport.h"
#include "support/workbookreader.h"
#include "core/documents/excelexportservice.h"
#include "core/base/waitfor.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <map>

namespace marqen::documents {
namespace {

using ledger::CustomerModel;
using ledger::InvoiceModel;
using test::Cell;
using test::Sheet;
using test::Workbook;
using test::readWorkbook;

// Epoch milliseconds at 10:00 local time on the given day, the form the models' date fields hold.
std::int64_t ms(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(10, 0)).toMSecsSinceEpoch();
}

// The map orders columns by their letter text, so single-letter columns A to H come out left to
// right.
QStringList rowTexts(const std::map<QString, Cell> &row)
{
    QStringList texts;
    for (const auto &[column, cell] : row)
        texts << cell.text;
    return texts;
}

TEST(ExcelExportService, EmptyListsGiveTheTwoHeaderRows)
{
    // With no customers and no invoices the workbook still has both sheets, each holding only its
    // header row.
    const auto bytes = ExcelExportService::generateAccountingWorkbook({}, {});
    ASSERT_TRUE(bytes);
    const Workbook book = readWorkbook(*bytes);
    EXPECT_EQ(book.sheetNames, (QStringList{QStringLiteral("Customers"), QStringLiteral("Invoices")}));
    ASSERT_EQ(book.sheets.size(), 2u);
    ASSERT_EQ(book.sheets[0].size(), 1u);
    ASSERT_EQ(book.sheets[1].size(), 1u);
    EXPECT_EQ(rowTexts(book.sheets[0][0]), (QStringList{"ID", "Name", "Phone", "Notes", "Created Date"}));
    EXPECT_EQ(rowTexts(book.sheets[1][0]), (QStringList{"Invoice ID", "Customer ID", "Status", "Total (EGP)",
                                                        "Discount (EGP)", "Net (EGP)", "Date", "Notes"}));
}

TEST(ExcelExportService, AgingIsAWorksheetWithItsTotals)
{
    documents::AgingSheet aging;
    // The row holds the customer ID, the name, four bucket amounts in minor units and the total.
    aging.rows.push_back({QStringLiteral("c-1"), QStringLiteral("كريم"), {10000, 0, 250000, 5000}, 265000});
    aging.totals = {QString(), QStringLiteral("Total"), {10000, 0, 250000, 5000}, 265000};
    // The Aging sheet follows Customers and Invoices when aging data is passed.
    const auto bytes = ExcelExportService::generateAccountingWorkbook({}, {}, {}, aging);
    ASSERT_TRUE(bytes);
    const Workbook book = readWorkbook(*bytes);
    EXPECT_EQ(book.sheetNames,
              (QStringList{QStringLiteral("Customers"), QStringLiteral("Invoices"), QStringLiteral("Aging")}));
    ASSERT_EQ(book.sheets.size(), 3u);
    ASSERT_EQ(book.sheets[2].size(), 3u);
    EXPECT_EQ(rowTexts(book.sheets[2][0]), (QStringList{"Customer ID", "Name", "1-30 days (EGP)", "31-60 days (EGP)",
                                                        "61-90 days (EGP)", "Over 90 days (EGP)", "Total (EGP)"}));
    // Amounts come out as grouped text: 250000 minor units is "2,500.00", and a zero bucket is
    // "0.00".
    EXPECT_EQ(rowTexts(book.sheets[2][1]), (QStringList{"c-1", "كريم", "100.00", "0.00", "2,500.00", "50.00", "2,650.00"}));
    EXPECT_EQ(rowTexts(book.sheets[2][2]), (QStringList{"", "Total", "100.00", "0.00", "2,500.00", "50.00", "2,650.00"}));
}

// Corrections travel in a third worksheet, each with its date and reason; the amount is how it moved the balance.
TEST(ExcelExportService, CorrectionsCarryTheirDateAndReason)
{
    // Builds a ledger row whose ID is "e-" followed by its source.
    auto entry = [](const char *customer, const char *source, const char *type, std::int64_t stored, std::int64_t at,
                    std::optional<QString> notes) {
        ledger::LedgerEntryRow row;
        row.id = QStringLiteral("e-") + QLatin1String(source);
        row.customerId = QLatin1String(customer);
        row.sourceId = QLatin1String(source);
        row.eventType = QLatin1String(type);
        row.amountMinor = stored;
        row.occurredAtMs = at;
        row.notes = std::move(notes);
        return row;
    };
    // The type and reference shown can differ from the stored ones: an adjustment whose source is
    // its own customer is listed as opening_balance, and a refund from "i-2/return/r-1" is
    // referenced as "i-2".
    const std::vector<ledger::LedgerEntryRow> corrections{
        entry("c-1", "c-1", "adjustment", -150000, ms(2024, 1, 1), std::nullopt),
        entry("c-1", "i-1", "reversal", 99500, ms(2024, 2, 3), QStringLiteral("بيع بالخطأ")),
        entry("c-1", "i-2/return/r-1", "refund", 2500, ms(2024, 2, 4), QStringLiteral("مرتجع")),
        entry("c-1", "a-1", "adjustment", 1000, ms(2024, 2, 5), QStringLiteral("خصم")),
    };
    const auto bytes = ExcelExportService::generateAccountingWorkbook({}, {}, corrections);
    ASSERT_TRUE(bytes);
    const Workbook book = readWorkbook(*bytes);
    EXPECT_EQ(book.sheetNames,
              (QStringList{QStringLiteral("Customers"), QStringLiteral("Invoices"), QStringLiteral("Corrections")}));
    ASSERT_EQ(book.sheets.size(), 3u);
    const Sheet &sheet = book.sheets[2];
    ASSERT_EQ(sheet.size(), 5u);
    EXPECT_EQ(rowTexts(sheet[0]), (QStringList{"Customer ID", "Type", "Reference", "Amount (EGP)", "Date", "Reason"}));
    // Each amount shown is the stored one negated: -150000 becomes "1,500.00" and 99500 becomes
    // "-995.00"; a missing note leaves the reason empty.
    EXPECT_EQ(rowTexts(sheet[1]), (QStringList{"c-1", "opening_balance", "c-1", "1,500.00", "2024-1-1", ""}));
    EXPECT_EQ(rowTexts(sheet[2]), (QStringList{"c-1", "reversal", "i-1", "-995.00", "2024-2-3", "بيع بالخطأ"}));
    EXPECT_EQ(rowTexts(sheet[3]), (QStringList{"c-1", "refund", "i-2", "-25.00", "2024-2-4", "مرتجع"}));
    EXPECT_EQ(rowTexts(sheet[4]), (QStringList{"c-1", "adjustment", "a-1", "-10.00", "2024-2-5", "خصم"}));
}

TEST(ExcelExportService, RowsAreTextCellsInTheOrderGiven)
{
    // c-2 comes before c-1: rows must keep this order, not be sorted by ID.
    const std::vector<CustomerModel> customers{
        {QStringLiteral("c-2"), QStringLiteral("محمد علي"), QStringLiteral("0100"), QStringLiteral("يدفع أول الشهر"),
         ms(2024, 3, 7)},
        {QStringLiteral("c-1"), QStringLiteral("Ahmed & Sons <Ltd>"), std::nullopt, std::nullopt, ms(2023, 12, 25)},
    };
    InvoiceModel first;
    first.id = QStringLiteral("i-1");
    first.customerId = QStringLiteral("c-2");
    first.status = QStringLiteral("posted");
    first.totalMinor = 150000;
    first.discountMinor = 25000;
    first.invoiceDateMs = ms(2024, 1, 5);
    first.notes = QStringLiteral("ملاحظة");
    InvoiceModel second = first;
    second.id = QStringLiteral("i-0");
    // 100000000 minor units checks grouping into millions: "1,000,000.00".
    second.totalMinor = 100000000;
    second.discountMinor = 0;
    second.notes.reset();
    InvoiceModel refund = first;
    refund.id = QStringLiteral("i-2");
    // A negative total with no discount must give the same negative net.
    refund.totalMinor = -123456;
    refund.discountMinor = 0;

    const auto bytes = ExcelExportService::generateAccountingWorkbook(customers, {first, second, refund});
    ASSERT_TRUE(bytes);
    const Workbook book = readWorkbook(*bytes);
    ASSERT_EQ(book.sheets.size(), 2u);
    const Sheet &cs = book.sheets[0];
    const Sheet &is = book.sheets[1];
    ASSERT_EQ(cs.size(), 3u);
    ASSERT_EQ(is.size(), 4u);

    EXPECT_EQ(rowTexts(cs[1]), (QStringList{"c-2", "محمد علي", "0100", "يدفع أول الشهر", "2024-3-7"}));
    EXPECT_EQ(rowTexts(cs[2]), (QStringList{"c-1", "Ahmed & Sons <Ltd>", "", "", "2023-12-25"}));
    // Net is total less discount: 150000 − 25000 = 125000, shown as "1,250.00"; dates are
    // year-month-day without zero padding.
    EXPECT_EQ(rowTexts(is[1]), (QStringList{"i-1", "c-2", "posted", "1,500.00", "250.00", "1,250.00", "2024-1-5",
                                            "ملاحظة"}));
    EXPECT_EQ(rowTexts(is[2]), (QStringList{"i-0", "c-2", "posted", "1,000,000.00", "0.00", "1,000,000.00",
                                            "2024-1-5", ""}));
    // Only column D (total) and column F (net) are checked for the negative row.
    EXPECT_EQ(is[3].at(QStringLiteral("D")).text, QStringLiteral("-1,234.56"));
    EXPECT_EQ(is[3].at(QStringLiteral("F")).text, QStringLiteral("-1,234.56"));

    // Every cell is present and formatted as text ("@", number format 49); filled cells hold shared text.
    for (const Sheet *sheet : {&cs, &is}) {
        for (const auto &row : *sheet) {
            // Empty values still get a cell, so every row is 5 or 8 cells wide.
            EXPECT_EQ(row.size(), sheet == &cs ? 5u : 8u);
            for (const auto &[column, cell] : row) {
                ASSERT_LT(size_t(cell.style), book.styleNumberFormats.size());
                EXPECT_EQ(book.styleNumberFormats[size_t(cell.style)], 49) << column.toStdString();
                if (!cell.text.isEmpty()) {
                    EXPECT_EQ(cell.type, QStringLiteral("s")) << column.toStdString();
                }
            }
        }
    }
}

class CapturingSharer final : public DocumentSharer
{
public:
    // Counts calls so a test can tell one share from several; only the last call's arguments are
    // kept.
    int calls = 0;
    QByteArray bytes;
    QString fileName, mimeType, subject;

    QCoro::Task<> share(QByteArray b, QString f, QString m, QString s) override
    {
        ++calls;
        bytes = std::move(b);
        fileName = std::move(f);
        mimeType = std::move(m);
        subject = std::move(s);
        co_return;
    }
};

TEST(ExcelExportService, SharesOneFileWithItsNameTypeAndSubject)
{
    auto sharer = std::make_shared<CapturingSharer>();
    ExcelExportService service(sharer);
    // One customer with no phone and no notes, and no invoices.
    test::run(service.exportAndShareWorkbook({{QStringLiteral("c"), QStringLiteral("n"), {}, {}, ms(2024, 1, 1)}}, {}));
    EXPECT_EQ(sharer->calls, 1);
    EXPECT_EQ(sharer->fileName, QStringLiteral("Marqen_Export.xlsx"));
    EXPECT_EQ(sharer->mimeType, QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"));
    EXPECT_EQ(sharer->subject, QStringLiteral("Marqen Accounting Export"));
    const Workbook book = readWorkbook(sharer->bytes);
    EXPECT_EQ(book.sheetNames, (QStringList{QStringLiteral("Customers"), QStringLiteral("Invoices")}));
    // The header row plus the single customer.
    EXPECT_EQ(book.sheets.at(0).size(), 2u);
}

} // namespace
} // namespace marqen::documents
