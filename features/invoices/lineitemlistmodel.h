#pragma once

#include "features/invoices/lineitemdraft.h"

#include <QAbstractListModel>

#include <vector>

namespace marqen::invoices {

// The invoice form's lines for the screens: one row per draft, in list order. Read-only for views; the form
// controller changes it. A replaced line reports a data change of its row, so its editor stays in place.
class LineItemListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        DescriptionRole,
        QuantityRole,
        UnitPriceMinorRole,
        DiscountMinorRole,
        LineTotalMinorRole,   // quantity × unit price, 0 when out of the range of amounts
        FormattedLineTotalRole,
        UnitPriceTextRole,    // the unit price as the editor starts with it, without symbol
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    [[nodiscard]] int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] const std::vector<LineItemDraft> &items() const { return m_items; }

    void append(LineItemDraft draft);
    // False (and nothing changes) when the index is outside the list.
    bool remove(int index);
    bool replace(int index, LineItemDraft draft);

private:
    std::vector<LineItemDraft> m_items;
};

} // namespace marqen::invoices
