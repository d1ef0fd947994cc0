// The statement document, read back from the produced file.
#include "support/pdftestsupport.h"

#include "core/base/errors.h"
#include "features/customers/statementpdfservice.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace marqen::customers {
namespace {

namespace pdf = test::pdf;

// Builds a local date-time on the given day at hour h, noon by default, so a movement made with it
// sits inside its day rather than on a midnight boundary.
QDateTime at(int y, int m, int d, int h = 12)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0));
}

// A positive amount is a charge (debit) and a negative one a payment (credit). Without a
// description, a positive amount gets the sales-invoice label, and zero or a negative amount gets
// the cash-payment label. The reference is "REF-" plus the id, e.g. "a" gives "REF-a", which
// pdftotext returns as one word.
StatementMovement movement(QString id, QDateTime when, std::int64_t amount, QString description = {})
{
    StatementMovement m;
    m.entryId = id;
    m.reference = QStringLiteral("REF-") + id;
    m.occurredAt = when;
    m.description = description.isEmpty() ? (amount > 0 ? QStringLiteral("فاتورة بيع") : QStringLiteral("دفعة نقدية"))
                                          : description;
    m.amountMinor = amount;
    return m;
}

// A March 2024 statement from 1 March 00:00 to 31 March 00:00. The period line is expected to
// print 31/3/2024 as its end, so the last day counts in full. Movements dated before 1 March make
// up the opening balance.
AccountStatement march(std::vector<StatementMovement> movements)
{
    return AccountStatement(at(2024, 3, 1, 0), std::move(movements), at(2024, 3, 31, 0));
}

// The first line of the text holding the fragment.
QString lineWith(const QString &text, const QString &fragment)
{
    // Returns only the first line that matches. On no match it records a non-fatal failure with
    // the whole text and returns an empty string, so every later contains() on that result fails
    // instead of the test stopping.
    for (const QString &line : text.split(QLatin1Char('\n')))
        if (line.contains(fragment))
            return line;
    ADD_FAILURE() << "no line with " << fragment.toStdString() << "\n" << text.toStdString();
    return {};
}

// Always uses the same customer name. The phone can be replaced or dropped with std::nullopt, as
// the long statement test does.
QByteArray generate(const AccountStatement &statement, std::optional<QString> phone = QStringLiteral("01001234567"))
{
    return StatementPdfService().generate(QStringLiteral("محمد علي"), phone, statement, true);
}

// With no movements, one A4 page (595.28 by 841.89 points) still carries every heading, the page
// count "1/1" and zero figures. The words are compared after pdf::squeezed because pdftotext
// spaces them by its own rules.
TEST(StatementPdfService, EmptyPeriodStillPrintsTheFrame)
{
    const QByteArray bytes = generate(march({}));
    const pdf::Info info = pdf::info(bytes);
    EXPECT_EQ(info.pages, 1);
    EXPECT_NEAR(info.pageSize.width(), 595.28, 1.0);
    EXPECT_NEAR(info.pageSize.height(), 841.89, 1.0);
    const QString text = pdf::text(bytes);
    const QString squeezed = pdf::squeezed(text);
    for (const QString &expected :
         {QStringLiteral("كشفحسابالعميل"), QStringLiteral("محمدعلي01001234567"), QStringLiteral("الفترة"),
          QStringLiteral("رصيدأولالفترة"), QStringLiteral("التار"), QStringLiteral("البيان"),
          QStringLiteral("المرجع"), QStringLiteral("مدين"), QStringLiteral("دائن"), QStringLiteral("الرصيد"),
          QStringLiteral("إجماليالمدين"), QStringLiteral("إجماليالدائن"), QStringLiteral("رصيدآخرالفترة"),
          QStringLiteral("1/1")})
        EXPECT_TRUE(squeezed.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    // The lines with their figures (pdftotext places the colons of right-to-left lines by its own rules).
    EXPECT_TRUE(lineWith(text, QStringLiteral("الفترة")).contains(QStringLiteral("1/3/2024")));
    // The end date is accepted either on the period line or on the line holding the word for "to",
    // since pdftotext may break the period across lines.
    EXPECT_TRUE(lineWith(text, QStringLiteral("الفترة")).contains(QStringLiteral("31/3/2024")));
    EXPECT_TRUE(lineWith(text, QStringLiteral("إلى")).contains(QStringLiteral("31/3/2024")));
    EXPECT_TRUE(lineWith(text, QStringLiteral("رصيد أول")).contains(QStringLiteral("0.00")));
    EXPECT_TRUE(lineWith(text, QStringLiteral("رصيد أول")).contains(QStringLiteral("ج.م")));
    const QString totals = lineWith(text, QStringLiteral("إجمالي المدين"));
    EXPECT_TRUE(totals.contains(QStringLiteral("إجمالي الدائن"))) << "one line for both totals";
    // Both zero totals share one line, so "0.00" must occur exactly twice on it.
    EXPECT_EQ(totals.count(QStringLiteral("0.00")), 2);
    EXPECT_TRUE(lineWith(text, QStringLiteral("آخر الفترة")).contains(QStringLiteral("0.00")));
    // A closing balance of zero does not print the in-the-customer's-favour line.
    EXPECT_FALSE(squeezed.contains(QStringLiteral("رصيدلصالحالعميل")));
}

// The closing figure is signed and grouped. -15000 gives "-150.00" and the credit line; +15000
// then -15000 gives "0.00" and no credit line; 123456 gives "1,234.56".
TEST(StatementPdfService, ClosingBalanceAndCreditLine)
{
    struct Case
    {
        const char *name;
        std::vector<StatementMovement> movements;
        QString closing;
        bool credit;
    };
    const std::vector<Case> cases{
        {"credit", {movement("a", at(2024, 3, 5), -15000)}, QStringLiteral("-150.00"), true},
        {"zero", {movement("a", at(2024, 3, 5), 15000), movement("b", at(2024, 3, 6), -15000)},
         QStringLiteral("0.00"), false},
        {"owes", {movement("a", at(2024, 3, 5), 123456)}, QStringLiteral("1,234.56"), false},
    };
    for (const Case &c : cases) {
        const QString text = pdf::text(generate(march(c.movements)));
        const QString closing = lineWith(text, QStringLiteral("آخر الفترة"));
        // Splitting on spaces makes the figure match as a whole word. A substring test would let
        // the "zero" case's "0.00" match inside "-150.00".
        EXPECT_TRUE(closing.split(QLatin1Char(' ')).contains(c.closing)) << c.name << "\n" << closing.toStdString();
        EXPECT_EQ(pdf::squeezed(text).contains(QStringLiteral("رصيدلصالحالعميل")), c.credit) << c.name;
    }
}

// Columns from the right edge: date, description, reference, debit, credit, balance; a debit or credit never
// carries a sign, a running balance below zero does.
TEST(StatementPdfService, ColumnsReadRightToLeftAndSignsOnlyInTheBalance)
{
    // The February charge of 2000 becomes the opening 20.00. The 2 March charge brings the balance
    // to 120.00, and the 9 March payment of 25000 takes it to -130.00.
    const QByteArray bytes = generate(march({movement("o", at(2024, 2, 20), 2000), movement("a", at(2024, 3, 2), 10000),
                                             movement("b", at(2024, 3, 9), -25000)}));
    const auto words = pdf::words(bytes);
    // Returns the first word with exactly this text. If there is none, it records a failure and
    // returns a default Word, so the position checks after it run against default coordinates.
    auto find = [&](const QString &text) {
        auto it = std::find_if(words.begin(), words.end(), [&](const pdf::Word &w) { return w.text == text; });
        EXPECT_NE(it, words.end()) << text.toStdString();
        return it == words.end() ? pdf::Word{} : *it;
    };
    // pdftotext gives Arabic glyph by glyph; the figures and references come whole.
    struct RowCase
    {
        const char *date;
        const char *reference;
        const char *debit;  // or "—"
        const char *credit; // or "—"
        const char *balance;
    };
    // Each row fills exactly one of debit and credit. The other column must hold the dash.
    for (const RowCase &row : {RowCase{"2/3/2024", "REF-a", "100.00", nullptr, "120.00"},
                               RowCase{"9/3/2024", "REF-b", nullptr, "250.00", "-130.00"}}) {
        const pdf::Word date = find(QString::fromUtf8(row.date));
        const pdf::Word reference = find(QString::fromUtf8(row.reference));
        const pdf::Word balance = find(QString::fromUtf8(row.balance));
        const pdf::Word amount = find(QString::fromUtf8(row.debit ? row.debit : row.credit));
        std::vector<pdf::Word> dashes;
        // Words count as on the date's row when their top edge lies within one point of the
        // date's.
        for (const pdf::Word &w : words)
            if (w.text == u"—" && std::abs(w.yMin - date.yMin) < 1)
                dashes.push_back(w);
        // A fatal assert, so dashes[0] below is only read when exactly one dash sits on the row.
        ASSERT_EQ(dashes.size(), 1u) << row.date;
        // An empty debit or credit column is located by its dash.
        const double debitX = row.debit ? amount.xMin : dashes[0].xMin;
        const double creditX = row.credit ? amount.xMin : dashes[0].xMin;
        bool descriptionBetween = false;
        // The description is only checked as some Arabic-script word lying between the reference
        // and the date on the same row.
        for (const pdf::Word &w : words)
            if (std::abs(w.yMin - date.yMin) < 1 && w.xMin > reference.xMin && w.xMin < date.xMin &&
                w.text.at(0).script() == QChar::Script_Arabic)
                descriptionBetween = true;
        EXPECT_TRUE(descriptionBetween) << row.date;
        // A larger xMin lies further right, so this chain proves the right-to-left order: date,
        // reference, debit, credit, balance.
        EXPECT_GT(date.xMin, reference.xMin) << row.date;
        EXPECT_GT(reference.xMin, debitX) << row.date;
        EXPECT_GT(debitX, creditX) << row.date;
        EXPECT_GT(creditX, balance.xMin) << row.date;
    }
    const QString text = pdf::text(bytes);
    // The payment is shown as an unsigned 250.00 in the credit column, and the charge as an
    // unsigned 100.00. Only the balance carries a minus sign.
    EXPECT_FALSE(text.contains(QStringLiteral("-250.00")));
    EXPECT_FALSE(text.contains(QStringLiteral("-100.00")));
    EXPECT_TRUE(lineWith(text, QStringLiteral("آخر الفترة")).contains(QStringLiteral("-130.00")));
    EXPECT_TRUE(lineWith(text, QStringLiteral("أول الفترة")).contains(QStringLiteral("20.00")));
}

TEST(StatementPdfService, LongStatementNumbersEveryPage)
{
    std::vector<StatementMovement> movements;
    // Makes 150 movements with ids m0000 to m0149. Their days cycle from 1 to 28 March and their
    // hours from 8 to 17. Every third one (i % 3 == 0, 50 in all) is a payment of 5000; the rest
    // are charges of 12345.
    for (int i = 0; i < 150; ++i)
        movements.push_back(movement(QStringLiteral("m%1").arg(i, 4, 10, QLatin1Char('0')),
                                     at(2024, 3, 1 + i % 28, 8 + i % 10), i % 3 == 0 ? -5000 : 12345));
    const QByteArray bytes = generate(march(movements), std::nullopt);
    const int pages = pdf::info(bytes).pages;
    // A fatal assert, so the page loop below always checks at least one break between pages.
    ASSERT_GE(pages, 3);
    for (int page = 1; page <= pages; ++page) {
        const QString text = pdf::text(bytes, page);
        // pdftotext joins "1 / 3" into one word; the rendered pages show the spaces.
        EXPECT_TRUE(pdf::squeezed(text).contains(QStringLiteral("%1/%2").arg(page).arg(pages)))
            << page << "\n" << text.toStdString();
        // The header row is repeated wherever the table continues.
        EXPECT_TRUE(text.contains(QStringLiteral("الرصيد"))) << page;
    }
    // Every line is printed once.
    const QString all = pdf::squeezed(pdf::text(bytes));
    // Each reference appears exactly once across all pages. A row printed on both sides of a page
    // break would push the count above 150.
    EXPECT_EQ(all.count(QStringLiteral("REF-m")), 150);
    // The closing line is printed on the last page only after the whole table.
    EXPECT_TRUE(pdf::text(bytes, pages).contains(QStringLiteral("آخر")));
}

struct StatementWordsCase
{
    const char *name;
    bool arabic;
    // Every word of the frame, without spaces (pdftotext spaces words by its own rules).
    std::vector<QString> words;
    // Words of the other language that must not appear.
    std::vector<QString> absent;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const StatementWordsCase &c, std::ostream *os)
{
    *os << c.name;
}

class StatementWordsTest : public ::testing::TestWithParam<StatementWordsCase>
{
};

// A statement whose customer is owed money shows every word of its frame, the credit line included.
TEST_P(StatementWordsTest, TheFrameIsInTheStatementsLanguage)
{
    // A single payment of 15000 leaves a closing balance of -150.00, so the credit line must be
    // printed in the chosen language. The customer has no phone.
    const StatementWordsCase &c = GetParam();
    const QByteArray bytes = StatementPdfService().generate(
        QStringLiteral("Ali"), std::nullopt, march({movement("a", at(2024, 3, 5), -15000)}), true, c.arabic);
    const QString text = pdf::text(bytes);
    const QString squeezed = pdf::squeezed(text);
    for (const QString &word : c.words)
        EXPECT_TRUE(squeezed.contains(word)) << word.toStdString() << "\n" << text.toStdString();
    for (const QString &word : c.absent)
        EXPECT_FALSE(squeezed.contains(word)) << word.toStdString();
}

// Each case's name becomes the test name. Each case also lists the other language's words, so a
// frame mixing the two languages fails.
INSTANTIATE_TEST_SUITE_P(
    Languages, StatementWordsTest,
    ::testing::Values(
        StatementWordsCase{"Arabic", true,
                           {QStringLiteral("كشفحسابالعميل"), QStringLiteral("رصيدلصالحالعميل"), QStringLiteral("المرجع"),
                            QStringLiteral("ج.م")},
                           {QStringLiteral("Statement"), QStringLiteral("EGP")}},
        StatementWordsCase{"English", false,
                           {QStringLiteral("Customeraccountstatement"), QStringLiteral("Period:"),
                            QStringLiteral("Openingbalance:"), QStringLiteral("Totaldebit:"),
                            QStringLiteral("Totalcredit:"), QStringLiteral("Closingbalance:"),
                            QStringLiteral("Balanceinthecustomer"), QStringLiteral("EGP"), QStringLiteral("Date"),
                            QStringLiteral("Description"), QStringLiteral("Reference"), QStringLiteral("Debit"),
                            QStringLiteral("Credit"), QStringLiteral("Balance"), QStringLiteral("1/3/2024to31/3/2024")},
                           {QStringLiteral("كشف"), QStringLiteral("ج.م")}}),
    [](const auto &info) { return std::string(info.param.name); });

// Only the bold font is pointed at a missing file. generate must then throw StateError rather than
// produce a document.
TEST(StatementPdfService, MissingFontIsReported)
{
    documents::DocumentAssets assets;
    assets.boldFont = QStringLiteral("/nonexistent/Cairo-Bold.ttf");
    EXPECT_THROW((void)StatementPdfService(assets).generate(QStringLiteral("x"), std::nullopt, march({}), false),
                 StateError);
}

} // namespace
} // namespace marqen::customers
