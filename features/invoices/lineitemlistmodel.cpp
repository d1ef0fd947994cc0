/*
 * Presents a vector of line drafts as a flat Qt list model, one row per draft in vector order,
 * with each draft's fields and derived totals under named roles. Append and remove use the
 * matching begin/end notifications. Replace overwrites a row in place and reports only a data
 * change, so a view keeps that row's delegate and editor.
 */
#include "features/invoices/lineitemlistmodel.h"

#include "core/base/moneyutils.h"

namespace marqen::invoices {

using base::MoneyUtils;

int LineItemListModel::rowCount(const QModelIndex &parent) const
{
    // Only the invisible root has rows; a valid parent is itself a row and has no children.
    return parent.isValid() ? 0 : static_cast<int>(m_items.size());
}

QVariant LineItemListModel::data(const QModelIndex &index, int role) const
{
    // Rejects indexes of other models, rows out of range and child indexes before the vector is
    // indexed.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const LineItemDraft &line = m_items[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case DescriptionRole:
        return line.description();
    case KeyRole:
        return QVariant::fromValue(line.key());
    case QuantityRole:
        return QVariant::fromValue<qint64>(line.quantity());
    case UnitPriceMinorRole:
        return QVariant::fromValue<qint64>(line.unitPriceMinor());
    case DiscountMinorRole:
        return QVariant::fromValue<qint64>(line.discountMinor());
    case LineTotalMinorRole:
        // A total outside the range of amounts reads as 0, here and in the formatted role below.
        return QVariant::fromValue<qint64>(line.lineTotalMinor().value_or(0));
    case FormattedLineTotalRole:
        return MoneyUtils::formatMinor(line.lineTotalMinor().value_or(0));
    case UnitPriceTextRole:
        return MoneyUtils::formatMinorNoSymbol(line.unitPriceMinor());
    default:
        return {};
    }
}

QHash<int, QByteArray> LineItemListModel::roleNames() const
{
    return {
        {KeyRole, "key"},
        {DescriptionRole, "description"},
        {QuantityRole, "quantity"},
        {UnitPriceMinorRole, "unitPriceMinor"},
        {DiscountMinorRole, "discountMinor"},
        {LineTotalMinorRole, "lineTotalMinor"},
        {FormattedLineTotalRole, "formattedLineTotal"},
        {UnitPriceTextRole, "unitPriceText"},
    };
}

void LineItemListModel::append(LineItemDraft draft)
{
    const int row = static_cast<int>(m_items.size());
    // The new row number is the size before the push, e.g. 3 for a list of 3; the begin call must
    // precede the growth.
    beginInsertRows({}, row, row);
    m_items.push_back(std::move(draft));
    endInsertRows();
}

bool LineItemListModel::remove(int index)
{
    if (index < 0 || index >= static_cast<int>(m_items.size()))
        return false;
    beginRemoveRows({}, index, index);
    m_items.erase(m_items.begin() + index);
    endRemoveRows();
    return true;
}

bool LineItemListModel::replace(int index, LineItemDraft draft)
{
    if (index < 0 || index >= static_cast<int>(m_items.size()))
        return false;
    // Overwriting the slot and emitting dataChanged with no role list tells views that any role of
    // this row may differ, while the row itself stays.
    m_items[static_cast<std::size_t>(index)] = std::move(draft);
    const QModelIndex changed = this->index(index);
    emit dataChanged(changed, changed);
    return true;
}

} // namespace marqen::invoices
