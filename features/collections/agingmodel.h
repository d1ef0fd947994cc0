#pragma once

#include "features/accounts/agingreport.h"
#include "features/accounts/tablerows.h"
#include "features/collections/collectiondocuments.h"
#include "features/collections/collectionscontext.h"
#include "features/collections/collectionspagemodel.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace marqen::collections {

// The aging screen: every customer's overdue amounts by how late they are, with the totals per bucket.
class AgingModel : public marqen::collections::CollectionsPageModel
{
    Q_OBJECT
    QML_ELEMENT
    // Maps of customerId, name, b1, b2, b3, b4 (formatted, "—" for nothing) and total.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    // The same keys for all customers together (name: "الإجمالي").
    Q_PROPERTY(QVariantMap totals READ totals NOTIFY totalsChanged)
    // "حتى 30/6/2026"
    Q_PROPERTY(QString asOf READ asOf NOTIFY asOfChanged)
    // The column titles in reading order: customer, the four buckets, total.
    Q_PROPERTY(QStringList columns READ columns NOTIFY arabicChanged)
    // The table's cells: a row per customer, then the totals row when there is any customer.
    Q_PROPERTY(marqen::app::TableRows *table READ table CONSTANT)

public:
    explicit AgingModel(QObject *parent = nullptr);
    AgingModel(const app::CollectionsContext &context, QObject *parent);

    [[nodiscard]] const QVariantList &rows() const { return m_rows; }
    [[nodiscard]] const QVariantMap &totals() const { return m_totals; }
    [[nodiscard]] const QString &asOf() const { return m_asOf; }
    [[nodiscard]] QStringList columns() const;
    [[nodiscard]] app::TableRows *table() { return &m_table; }
    // The report behind the rows; empty before the first computation.
    [[nodiscard]] const accounts::AgingReport &report() const { return m_report; }
    [[nodiscard]] std::shared_ptr<const CollectionInput> input() const { return m_input; }
    [[nodiscard]] CollectionDocuments *documents() const { return m_documents; }

    // The report shown now as an A4 document, to the printer or the share sheet.
    Q_INVOKABLE void printDocument();
    Q_INVOKABLE void shareDocument();

    // One row of cells (customer, four buckets, total) as the screen, the document and the workbook show it.
    [[nodiscard]] static QStringList cells(const QString &name, const accounts::AgingReport::Buckets &buckets,
                                           std::int64_t total);
    // The table's rows from `rows` and `totals` (the maps above): the two latest buckets in the overdue tone when
    // they hold an amount, the totals in bold.
    [[nodiscard]] static QList<app::TableRows::Row> tableRows(const QVariantList &rows, const QVariantMap &totals);

signals:
    void rowsChanged();
    void totalsChanged();
    void asOfChanged();

protected:
    [[nodiscard]] Job job() const override;
    void apply(CollectionOutcome outcome, std::shared_ptr<const CollectionInput> input) override;

private:
    QVariantList m_rows;
    QVariantMap m_totals;
    app::TableRows m_table;
    QString m_asOf;
    accounts::AgingReport m_report;
    std::shared_ptr<const CollectionInput> m_input;
    QPointer<CollectionDocuments> m_documents;
};

} // namespace marqen::collections
