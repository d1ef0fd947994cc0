#pragma once

#include "core/sync/syncconflict.h"

#include <QAbstractListModel>

#include <vector>

namespace marqen::sync {

// The stored conflicts as a list for the settings screen: one row per record, with the fields that differ.
class SyncConflictModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        TableRole,
        KeyRole,
        LabelRole,
        // A list of {"field", "mine", "cloud"} maps.
        FieldsRole,
        IsMoneyRecordRole,
        // Only the cloud's version can be taken (a posted invoice).
        CloudOnlyRole,
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] int count() const { return int(m_conflicts.size()); }
    [[nodiscard]] const std::vector<SyncConflict> &conflicts() const { return m_conflicts; }
    void setConflicts(std::vector<SyncConflict> conflicts);

signals:
    void countChanged();

private:
    std::vector<SyncConflict> m_conflicts;
};

} // namespace marqen::sync
