/*
 * Shows a list of installment rows to views through roles. rowCount reports the size of the stored
 * vector, and data maps each role to one Row field. setRows replaces the whole vector inside a
 * model reset.
 */
#include "features/invoices/installmentplanmodel.h"

namespace marqen::invoices {

InstallmentPlanModel::InstallmentPlanModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int InstallmentPlanModel::rowCount(const QModelIndex &parent) const
{
    // A flat list has no children, so any valid parent gets zero rows.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant InstallmentPlanModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows[static_cast<std::size_t>(index.row())];
    switch (role) {
    case NumberRole:
        return row.number;
    case DueDateRole:
        return row.dueDate;
    case AmountMinorRole:
        return QVariant::fromValue<qint64>(row.amountMinor);
    // Plain display requests get the same formatted string as FormattedAmountRole.
    case Qt::DisplayRole:
    case FormattedAmountRole:
        return row.formattedAmount;
    default:
        return {};
    }
}

QHash<int, QByteArray> InstallmentPlanModel::roleNames() const
{
    return {{NumberRole, "number"},
            {DueDateRole, "dueDate"},
            {AmountMinorRole, "amountMinor"},
            {FormattedAmountRole, "formattedAmount"}};
}

void InstallmentPlanModel::setRows(std::vector<Row> rows)
{
    // Row's defaulted equality compares all four fields, so an identical plan causes no reset.
    if (rows == m_rows)
        return;
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

} // namespace marqen::invoices
