// The aging document, read back from the produced file.
#include "support/pdftestsupport.h"

#include "core/documents/agingpdf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace marqen::test {
namespace {

using documents::AgingPdf;

// Builds the totals row as the sum of the rows' four buckets and totals, which generate expects
// from its caller, and renders everything under a fixed shop name and report date.
QByteArray generate(const std::vector<AgingPdf::Row> &rows)
{
    AgingPdf::Row totals{QStringLiteral("الإجمالي"), {}, 0};
    for (const AgingPdf::Row &r : rows) {
        for (std::size_t b = 0; b < 4; ++b)
            totals.buckets[b] += r.buckets[b];
        totals.total += r.total;
    }
    return AgingPdf(documents::DocumentAssets{}).generate(QStringLiteral("محل النور"), QDate(2026, 6, 30), rows, totals);
}

TEST(AgingPdf, A4RightToLeftWithBucketsReadFromTheRight)
{
    // Amounts are minor units: 10000, 250000, 5000 and 265000 print as 100.00, 2,500.00, 50.00 and
    // 2,650.00, and the zero 31–60 bucket is left for the dash.
    const QByteArray bytes = generate({{QStringLiteral("Karim"), {10000, 0, 250000, 5000}, 265000}});
    const pdf::Info info = pdf::info(bytes);
    EXPECT_EQ(info.pages, 1);
    // 210 × 297 mm at 72/25.4 points per millimetre: A4 in points.
    EXPECT_NEAR(info.pageSize.width(), 595.28, 0.5);
    EXPECT_NEAR(info.pageSize.height(), 841.89, 0.5);
    const auto words = pdf::words(bytes);
    // The totals row repeats the same amounts in the same columns, so whichever occurrence is
    // found first gives the same left edge; -1 marks a word that is missing.
    const auto x = [&](const QString &text) {
        const auto it = std::find_if(words.begin(), words.end(), [&](const pdf::Word &w) { return w.text == text; });
        EXPECT_NE(it, words.end()) << text.toStdString();
        return it == words.end() ? -1.0 : it->xMin;
    };
    // From the right: customer, 1–30, 31–60 (nothing: a dash), 61–90, over 90, total.
    const double customer = x(QStringLiteral("Karim"));
    const double first = x(QStringLiteral("100.00"));
    const double third = x(QStringLiteral("2,500.00"));
    const double fourth = x(QStringLiteral("50.00"));
    const double total = x(QStringLiteral("2,650.00"));
    EXPECT_GT(customer, first);
    EXPECT_GT(first, third);
    EXPECT_GT(third, fourth);
    EXPECT_GT(fourth, total);
    const QString text = pdf::text(bytes);
    // The report date is printed as day/month/year without zero padding.
    EXPECT_TRUE(text.contains(QStringLiteral("30/6/2026")));
    EXPECT_TRUE(text.contains(QStringLiteral("—")));
    EXPECT_TRUE(pdf::squeezed(text).contains(QStringLiteral("1/1")));
}

TEST(AgingPdf, LongReportRepeatsTheHeaderAndNumbersEveryPage)
{
    std::vector<AgingPdf::Row> rows;
    // Zero-padded to width 3, the names C000 to C119 cannot contain one another, so counting a
    // name finds only its own row.
    for (int i = 0; i < 120; ++i)
        rows.push_back({QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0')), {100, 0, 0, 0}, 100});
    const QByteArray bytes = generate(rows);
    const int pages = pdf::info(bytes).pages;
    ASSERT_GE(pages, 2);
    for (int page = 1; page <= pages; ++page)
        EXPECT_TRUE(pdf::squeezed(pdf::text(bytes, page)).contains(QStringLiteral("%1/%2").arg(page).arg(pages)))
            << page;
    const QString all = pdf::squeezed(pdf::text(bytes));
    // Each name appearing exactly once in the whole text means no row is lost or repeated at a
    // page break.
    for (int i = 0; i < 120; ++i)
        EXPECT_EQ(all.count(QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0'))), 1) << i;
    // 120 rows of 100 minor units total 12000, which prints as 120.00.
    EXPECT_TRUE(pdf::text(bytes, pages).contains(QStringLiteral("120.00"))) << "the totals close the last page";
}

TEST(AgingPdf, NothingOverdueStillPrintsTheTable)
{
    const QString text = pdf::text(generate({}));
    EXPECT_TRUE(pdf::squeezed(text).contains(pdf::squeezed(QStringLiteral("1/1"))));
    EXPECT_EQ(pdf::info(generate({})).pages, 1);
}

} // namespace
} // namespace marqen::test
