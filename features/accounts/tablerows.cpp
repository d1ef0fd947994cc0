/*
 * Holds a table's rows as a list model with one role. setRows swaps all rows in a single model
 * reset, and data gives QML the whole row list under the cells role. The static helpers build the
 * cell maps that delegates read.
 */
#include "features/accounts/tablerows.h"

namespace marqen::app {

TableRows::TableRows(QObject *parent)
    : QAbstractListModel(parent)
{
}

void TableRows::setRows(QList<Row> rows)
{
    // Equal lists return early, so rebuilding identical rows causes no reset and no signal.
    if (rows == m_rows)
        return;
    // Measured before the move overwrites m_rows; count is signalled only when the sizes differ.
    const bool countChanges = rows.size() != m_rows.size();
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    if (countChanges)
        emit countChanged();
}

int TableRows::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant TableRows::data(const QModelIndex &index, int role) const
{
    if (role != CellsRole || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    return m_rows.at(index.row());
}

QHash<int, QByteArray> TableRows::roleNames() const
{
    return {{CellsRole, "cells"}};
}

QVariantMap TableRows::text(const QString &text, bool bold, const QString &tone)
{
    // Optional keys are left out rather than set to false or empty, so a plain cell is just
    // {text}.
    QVariantMap cell{{QStringLiteral("text"), text}};
    if (bold)
        cell.insert(QStringLiteral("bold"), true);
    if (!tone.isEmpty())
        cell.insert(QStringLiteral("tone"), tone);
    return cell;
}

QVariantMap TableRows::person(const QString &name, const QString &customerId)
{
    return {{QStringLiteral("person"), name}, {QStringLiteral("customerId"), customerId}};
}

} // namespace marqen::app
