/*
 * Exposes the stored conflicts to QML as a flat list model, one row per SyncConflict, with each
 * role reading one member of that conflict. setConflicts replaces the whole list through a model
 * reset and emits countChanged only when the size changed.
 */
#include "core/sync/syncconflictmodel.h"

#include "core/base/jsonvariant.h"

namespace marqen::sync {

int SyncConflictModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so only the invisible root has children.
    return parent.isValid() ? 0 : count();
}

QVariant SyncConflictModel::data(const QModelIndex &index, int role) const
{
    // checkIndex rejects out-of-range rows and child indexes, which keeps the vector access below
    // in bounds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const SyncConflict &conflict = m_conflicts[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case LabelRole:
        return QString::fromStdString(conflict.label);
    case IdRole:
        return QString::fromStdString(conflict.id());
    case TableRole:
        return QString::fromStdString(conflict.table);
    case KeyRole:
        return QString::fromStdString(conflict.key);
    case FieldsRole: {
        QVariantList fields;
        for (const SyncConflict::Field &field : conflict.fields)
            fields.append(QVariantMap{{QStringLiteral("field"), QString::fromStdString(field.name)},
                                      {QStringLiteral("mine"), variantFromJson(field.mine)},
                                      {QStringLiteral("cloud"), variantFromJson(field.cloud)}});
        return fields;
    }
    case IsMoneyRecordRole:
        return conflict.moneyRecord;
    case CloudOnlyRole:
        return conflict.cloudOnly();
    default:
        return {};
    }
}

// These are the property names delegates read. DisplayRole has no name here and carries the label.
QHash<int, QByteArray> SyncConflictModel::roleNames() const
{
    return {{IdRole, "id"},       {TableRole, "table"},   {KeyRole, "key"},
            {LabelRole, "label"}, {FieldsRole, "fields"}, {IsMoneyRecordRole, "isMoneyRecord"},
            {CloudOnlyRole, "cloudOnly"}};
}

void SyncConflictModel::setConflicts(std::vector<SyncConflict> conflicts)
{
    // The count is taken before the reset, so a replacement of the same size emits no
    // countChanged.
    const int before = count();
    beginResetModel();
    m_conflicts = std::move(conflicts);
    endResetModel();
    if (before != count())
        emit countChanged();
}

} // namespace marqen::sync
