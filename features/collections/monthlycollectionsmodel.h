#pragma once

#include "features/collections/collectionspagemodel.h"
#include "features/collections/monthlycollections.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace marqen::collections {

// Collections by month for the home overview: the last 12 months' installments due against what was collected,
// as bars and as a table.
class MonthlyCollectionsModel : public marqen::collections::CollectionsPageModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int months READ months WRITE setMonths NOTIFY monthsChanged)
    // Oldest first: label ("3/2026"), expected, collected, rate (formatted), expectedHeight and collectedHeight
    // (0..1 of the largest amount of the period).
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    // The table's rows, newest month first: lists of month, expected, collected and rate.
    Q_PROPERTY(QVariantList tableRows READ tableRows NOTIFY changed)

public:
    explicit MonthlyCollectionsModel(QObject *parent = nullptr);

    [[nodiscard]] int months() const { return m_months; }
    void setMonths(int months);
    [[nodiscard]] const QVariantList &rows() const { return m_rows; }
    [[nodiscard]] const QVariantList &tableRows() const { return m_tableRows; }

    // The table's and the chart's rows from the figures.
    [[nodiscard]] static QVariantList rowsOf(const std::vector<MonthCollection> &months, bool arabic);
    // The table's cells from those rows, newest first.
    [[nodiscard]] static QVariantList tableRowsOf(const QVariantList &rows);

signals:
    void monthsChanged();

protected:
    [[nodiscard]] Job job() const override;
    void apply(CollectionOutcome outcome, std::shared_ptr<const CollectionInput> input) override;

private:
    int m_months = 12;
    QVariantList m_rows;
    QVariantList m_tableRows;
};

} // namespace marqen::collections
