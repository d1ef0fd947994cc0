/*
 * Turns monthly figures into chart rows and table rows for a period whose length the screen sets.
 * Setting the months clamps the value and refreshes. The job builds the figures from the input and
 * formats them with rowsOf(). apply() stores those rows and derives the newest-first table from
 * them, so the chart and the table always come from the same figures.
 */
#include "features/collections/monthlycollectionsmodel.h"

#include "core/base/moneyutils.h"
#include "features/collections/collectionwords.h"

#include <algorithm>

namespace marqen::collections {

MonthlyCollectionsModel::MonthlyCollectionsModel(QObject *parent)
    : CollectionsPageModel(parent)
{
}

void MonthlyCollectionsModel::setMonths(int months)
{
    // Clamped before the comparison, so 0 and 1 both end as 1, and setting 0 after 1 changes
    // nothing.
    months = std::clamp(months, 1, 120);
    if (months == m_months)
        return;
    m_months = months;
    emit monthsChanged();
    refresh();
}

QVariantList MonthlyCollectionsModel::rowsOf(const std::vector<MonthCollection> &months, bool arabic)
{
    // One scale for the whole period, taken from the largest expected or collected amount, so the
    // tallest bar has height 1 and the others compare directly.
    std::int64_t largest = 0;
    for (const MonthCollection &m : months)
        largest = std::max({largest, m.expectedMinor, m.collectedMinor});
    const auto share = [largest](std::int64_t amount) {
        // A period with all amounts at zero gives heights of 0 instead of dividing by zero.
        return largest > 0 ? static_cast<double>(amount) / static_cast<double>(largest) : 0.0;
    };
    QVariantList rows;
    for (const MonthCollection &m : months) {
        rows.append(QVariantMap{
            {QStringLiteral("label"), QStringLiteral("%1/%2").arg(m.month).arg(m.year)},
            {QStringLiteral("shortLabel"), QStringLiteral("%1/%2").arg(m.month).arg(m.year % 100, 2, 10, QLatin1Char('0'))},
            {QStringLiteral("expected"), base::MoneyUtils::formatMinor(m.expectedMinor)},
            {QStringLiteral("collected"), base::MoneyUtils::formatMinor(m.collectedMinor)},
            {QStringLiteral("rate"), m.ratePercent ? QStringLiteral("%1%").arg(*m.ratePercent)
                                                   : collectionText(QStringLiteral("no_rate"), arabic)},
            {QStringLiteral("expectedHeight"), share(m.expectedMinor)},
            {QStringLiteral("collectedHeight"), share(m.collectedMinor)},
        });
    }
    return rows;
}

QVariantList MonthlyCollectionsModel::tableRowsOf(const QVariantList &rows)
{
    QVariantList table;
    table.reserve(rows.size());
    // Walked from the end, so the table lists the newest month first while the chart stays oldest
    // first.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        const QVariantMap row = it->toMap();
        // One row is one element: QVariantList's own append would add the four cells instead.
        table.append(QVariant(QVariantList{row.value(QStringLiteral("label")), row.value(QStringLiteral("expected")),
                                           row.value(QStringLiteral("collected")), row.value(QStringLiteral("rate"))}));
    }
    return table;
}

CollectionsPageModel::Job MonthlyCollectionsModel::job() const
{
    // Captured by value, so the job holds no reference to the model itself.
    const int months = m_months;
    return [months](const CollectionInput &in) {
        CollectionOutcome out;
        out.values = {{QStringLiteral("rows"),
                       rowsOf(MonthlyCollections::build(in.ledger, in.accounts, in.today, months), in.arabic)}};
        return out;
    };
}

void MonthlyCollectionsModel::apply(CollectionOutcome outcome, std::shared_ptr<const CollectionInput> input)
{
    Q_UNUSED(input)
    m_rows = outcome.values.value(QStringLiteral("rows")).toList();
    m_tableRows = tableRowsOf(m_rows);
}

} // namespace marqen::collections
