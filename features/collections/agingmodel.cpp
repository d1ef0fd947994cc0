/*
 * Builds the aging report screen. job returns a function that builds the report from a
 * CollectionInput alone, as string rows and a totals row. apply stores these as properties and
 * converts them into TableRows cells. It also keeps the report and the input for printing and
 * sharing, and sets the as-of caption.
 */
#include "features/collections/agingmodel.h"

#include "core/base/moneyutils.h"
#include "features/collections/collectiondocuments.h"
#include "features/collections/collectionwords.h"

namespace marqen::collections {

namespace {

const QString kNothing = QStringLiteral("—");

QString amount(std::int64_t minor)
{
    // Zero and negative amounts show as a dash, so an empty bucket reads "—".
    return minor > 0 ? base::MoneyUtils::formatMinor(minor) : kNothing;
}

QVariantMap rowMap(const QString &customerId, const QStringList &cells)
{
    // Expects six cells in the columns() order: name, four buckets, total.
    return {{QStringLiteral("customerId"), customerId}, {QStringLiteral("name"), cells[0]},
            {QStringLiteral("b1"), cells[1]},           {QStringLiteral("b2"), cells[2]},
            {QStringLiteral("b3"), cells[3]},           {QStringLiteral("b4"), cells[4]},
            {QStringLiteral("total"), cells[5]}};
}

QVariantMap bucketCell(const QString &text, bool late)
{
    // A late bucket is toned overdue only when it holds an amount, so a dash stays plain.
    return app::TableRows::text(text, false, late && text != kNothing ? QStringLiteral("overdue") : QString());
}

} // namespace

// The QML path takes the context the root provided, and throws std::logic_error if none was
// provided yet.
AgingModel::AgingModel(QObject *parent)
    : AgingModel(app::ContextSource<app::CollectionsContext>::current(), parent)
{
}

AgingModel::AgingModel(const app::CollectionsContext &context, QObject *parent)
    : CollectionsPageModel(parent)
    , m_documents(context.documents)
{
}

void AgingModel::printDocument()
{
    // Does nothing until apply has stored an input.
    if (m_documents && m_input)
        m_documents->printAging(m_input->ledger, m_report);
}

void AgingModel::shareDocument()
{
    if (m_documents && m_input)
        m_documents->shareAging(m_input->ledger, m_report);
}

QStringList AgingModel::columns() const
{
    return {text("col_customer"), text("bucket_1"), text("bucket_2"), text("bucket_3"), text("bucket_4"),
            text("col_total")};
}

QStringList AgingModel::cells(const QString &name, const accounts::AgingReport::Buckets &buckets, std::int64_t total)
{
    return {name, amount(buckets[0]), amount(buckets[1]), amount(buckets[2]), amount(buckets[3]), amount(total)};
}

QList<app::TableRows::Row> AgingModel::tableRows(const QVariantList &rows, const QVariantMap &totals)
{
    const auto value = [](const QVariantMap &row, const char *key) { return row.value(QLatin1String(key)).toString(); };
    QList<app::TableRows::Row> table;
    table.reserve(rows.size() + 1);
    for (const QVariant &entry : rows) {
        const QVariantMap row = entry.toMap();
        // Buckets 3 and 4 count as late and buckets 1 and 2 do not; totals are bold.
        table.append({app::TableRows::person(value(row, "name"), value(row, "customerId")),
                      bucketCell(value(row, "b1"), false), bucketCell(value(row, "b2"), false),
                      bucketCell(value(row, "b3"), true), bucketCell(value(row, "b4"), true),
                      app::TableRows::text(value(row, "total"), true)});
    }
    // The bold sums row appears only under a non-empty table. Its first cell is the totals label
    // held under totals' name key.
    if (!rows.isEmpty()) {
        app::TableRows::Row sums;
        for (const char *key : {"name", "b1", "b2", "b3", "b4", "total"})
            sums.append(app::TableRows::text(value(totals, key), true));
        table.append(sums);
    }
    return table;
}

CollectionsPageModel::Job AgingModel::job() const
{
    return [](const CollectionInput &in) {
        CollectionOutcome out;
        accounts::AgingReport report = accounts::AgingReport::build(in.ledger, in.accounts, in.today);
        QVariantList rows;
        rows.reserve(static_cast<qsizetype>(report.rows.size()));
        for (const accounts::AgingReport::Row &row : report.rows) {
            // row.customer is an index into the ledger's customer list.
            const ledger::CustomerModel &c = in.ledger.customers[row.customer];
            rows.append(rowMap(c.id, cells(c.name, row.buckets, row.totalMinor)));
        }
        out.values = {{QStringLiteral("rows"), rows},
                      {QStringLiteral("totals"),
                       rowMap(QString(), cells(collectionText(QStringLiteral("totals_row"), in.arabic),
                                               report.totals, report.totalMinor))}};
        // The full report travels in extra, so apply can keep it for the printed and shared
        // documents.
        out.extra = report;
        return out;
    };
}

void AgingModel::apply(CollectionOutcome outcome, std::shared_ptr<const CollectionInput> input)
{
    update(m_rows, outcome.values.value(QStringLiteral("rows")).toList(), &AgingModel::rowsChanged);
    update(m_totals, outcome.values.value(QStringLiteral("totals")).toMap(), &AgingModel::totalsChanged);
    // Rebuilt from the stored maps after both updates, so the table matches rows and totals.
    m_table.setRows(tableRows(m_rows, m_totals));
    // The report itself, for the document.
    const auto *report = std::any_cast<accounts::AgingReport>(&outcome.extra);
    // A missing extra, or one of another type, leaves an empty report.
    m_report = report ? *report : accounts::AgingReport{};
    // Without an input, the caption falls back to the current date, formatted day/month/year
    // without zero padding.
    const QDate day = input ? input->today : now().date();
    update(m_asOf, text("aging_at").arg(QStringLiteral("%1/%2/%3").arg(day.day()).arg(day.month()).arg(day.year())),
           &AgingModel::asOfChanged);
    m_input = std::move(input);
}

} // namespace marqen::collections
