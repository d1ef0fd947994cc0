/*
 * Supplies the statement page's bilingual wording and turns an AccountStatement into what the page
 * shows. text and texts look up kTexts by key. rows builds one map per statement line, with
 * formatted date, description, amounts, balance and favour flag, which StatementModel::tableRows
 * turns into cells. figures formats the statement's totals, and ledger labels are matched on their
 * Arabic text to give English.
 */
#include "features/customers/statementtable.h"

#include "core/base/localday.h"
#include "features/accounts/bilingualtexts.h"
#include "core/base/moneyutils.h"

#include <array>

namespace marqen::app::screens {

namespace {

using base::MoneyUtils;

using Row = BilingualText;

constexpr std::array kTexts{
    Row{"not_found", "العميل غير موجود", "Customer not found"},
    Row{"load_failed", "تعذر تحميل كشف الحساب", "Could not load the statement"},
    Row{"back_customers", "العملاء", "Customers"},
    Row{"back_statement", "كشف الحساب", "Statement"},
    Row{"title", "كشف حساب العميل", "Customer statement"},
    Row{"print", "طباعة كشف الحساب", "Print statement"},
    Row{"export", "تصدير PDF", "Export PDF"},
    Row{"period", "الفترة", "Period"},
    Row{"from", "من", "From"},
    Row{"to", "إلى", "To"},
    Row{"this_month", "هذا الشهر", "This month"},
    Row{"show", "عرض", "Show"},
    Row{"opening", "رصيد أول الفترة", "Opening balance"},
    Row{"debit_total", "إجمالي المدين", "Total debit"},
    Row{"credit_total", "إجمالي الدائن", "Total credit"},
    Row{"closing", "رصيد آخر الفترة", "Closing balance"},
    Row{"movements", "حركة الحساب", "Account movements"},
    Row{"col_date", "التاريخ", "Date"},
    Row{"col_description", "البيان", "Description"},
    Row{"col_reference", "رقم المرجع", "Reference"},
    Row{"col_debit", "مدين", "Debit"},
    Row{"col_credit", "دائن", "Credit"},
    Row{"col_balance", "الرصيد", "Balance"},
    Row{"in_favour", "رصيد لصالح العميل", "In the customer's favour"},
    Row{"no_lines", "لا توجد حركات في الفترة المحددة", "No movements in the chosen period"},
    Row{"note", "المدين يزيد المستحق، والدائن يخفضه. القيم مأخوذة من سجل الحساب المرحّل.",
        "Debits raise what is owed, credits lower it. The figures come from the posted account ledger."},
    Row{"outstanding", "المبلغ المستحق على العميل الآن", "Owed by the customer now"},
    Row{"document_failed", "تعذر تجهيز كشف الحساب", "Could not prepare the statement"},
    Row{"line_count", "%1 حركات", "%1 movements"},
};

// The labels StatementMovement gives, with their English.
constexpr std::array kDescriptions{
    Row{"", "فاتورة بيع", "Sales invoice"}, Row{"", "دفعة نقدية", "Cash payment"},
    Row{"", "خصم", "Discount"},             Row{"", "استرداد", "Refund"},
    Row{"", "عكس قيد", "Reversal"},         Row{"", "تسوية حساب", "Account adjustment"},
    Row{"", "رصيد افتتاحي", "Opening balance"},
};

const QString kDash = QStringLiteral("—");

} // namespace

QString StatementTable::text(const QString &key, bool arabic)
{
    return bilingualText(kTexts, key, arabic);
}

QVariantMap StatementTable::texts(bool arabic)
{
    return bilingualTexts(kTexts, arabic);
}

// In Arabic the label is returned as it is; in English a known label is matched on its Arabic text
// and replaced, and an unknown label is returned unchanged.
QString StatementTable::description(const QString &ledgerLabel, bool arabic)
{
    if (arabic)
        return ledgerLabel;
    for (const Row &row : kDescriptions) {
        if (ledgerLabel == QString::fromUtf8(row.arabic))
            return QString::fromUtf8(row.english);
    }
    return ledgerLabel;
}

QString StatementTable::countText(qsizetype lines, bool arabic)
{
    // The count fills the %1 of line_count, so three lines give "3 movements" in English.
    return text(QStringLiteral("line_count"), arabic).arg(lines);
}

QVariantList StatementTable::rows(const customers::AccountStatement &statement, bool arabic)
{
    QVariantList rows;
    rows.reserve(static_cast<qsizetype>(statement.lines().size()));
    for (const customers::StatementLine &line : statement.lines()) {
        // Same sign rule as the document: a positive amount fills debit, a negative one fills
        // credit with its absolute value, and the other cell gets the dash that tableRows checks
        // for.
        const std::int64_t amount = line.movement.amountMinor;
        // A negative running balance is in the customer's favour, and only those rows carry the
        // in_favour note.
        const bool inFavour = line.balanceMinor < 0;
        // The date is converted to local time before its day is taken.
        rows.append(QVariantMap{
            {QStringLiteral("date"), base::LocalDay::shown(line.movement.occurredAt.toLocalTime().date())},
            // A correction carries its reason after its label; its date is the row's.
            {QStringLiteral("description"),
             line.movement.notes && !line.movement.notes->isEmpty()
                 ? description(line.movement.description, arabic) + QStringLiteral(" — ") + *line.movement.notes
                 : description(line.movement.description, arabic)},
            {QStringLiteral("reason"), line.movement.notes.value_or(QString())},
            {QStringLiteral("reference"), line.movement.reference},
            {QStringLiteral("debit"), amount > 0 ? MoneyUtils::formatMinor(amount) : kDash},
            {QStringLiteral("credit"), amount < 0 ? MoneyUtils::formatMinor(-amount) : kDash},
            {QStringLiteral("balance"), MoneyUtils::formatMinor(line.balanceMinor)},
            {QStringLiteral("inFavour"), inFavour},
            {QStringLiteral("note"), inFavour ? text(QStringLiteral("in_favour"), arabic) : QString()},
        });
    }
    return rows;
}

QVariantMap StatementTable::figures(const customers::AccountStatement &statement)
{
    // closingInFavour follows the same negative-balance rule as the rows.
    return {{QStringLiteral("opening"), MoneyUtils::formatMinor(statement.openingMinor())},
            {QStringLiteral("debit"), MoneyUtils::formatMinor(statement.debitMinor())},
            {QStringLiteral("credit"), MoneyUtils::formatMinor(statement.creditMinor())},
            {QStringLiteral("closing"), MoneyUtils::formatMinor(statement.closingMinor())},
            {QStringLiteral("closingInFavour"), statement.closingMinor() < 0}};
}

} // namespace marqen::app::screens
