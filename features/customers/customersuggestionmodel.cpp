/*
 * Serves the customer chooser's suggestions to QML as a flat list model. setCustomers turns the
 * given maps into CustomerEntry values, and setText stores the typed text. Both then call
 * refilter, which resets the model with CustomerMatcher's positions. m_rows holds indexes into
 * m_entries, so data, idAt and nameAt all go through it, and count is its size.
 */
#include "features/customers/customersuggestionmodel.h"

#include <QVariantMap>

namespace marqen::app::screens {

CustomerSuggestionModel::CustomerSuggestionModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int CustomerSuggestionModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent has no children.
    return parent.isValid() ? 0 : count();
}

QVariant CustomerSuggestionModel::data(const QModelIndex &index, int role) const
{
    // Rows outside the current matches give an empty QVariant.
    if (!index.isValid() || index.row() < 0 || index.row() >= count())
        return {};
    // A model row maps to a position in m_rows, and that position maps to the entry.
    const CustomerEntry &entry = m_entries[static_cast<std::size_t>(m_rows[static_cast<std::size_t>(index.row())])];
    switch (role) {
    case IdRole:
        return entry.id;
    // The display role also gives the name, so views that use only Qt::DisplayRole still show
    // something.
    case Qt::DisplayRole:
    case NameRole:
        return entry.name;
    case PhoneRole:
        return entry.phone;
    default:
        return {};
    }
}

QHash<int, QByteArray> CustomerSuggestionModel::roleNames() const
{
    return {{IdRole, "customerId"}, {NameRole, "name"}, {PhoneRole, "phone"}};
}

void CustomerSuggestionModel::setCustomers(const QVariantList &customers)
{
    // The list is kept as given so that customers() returns exactly what was set.
    m_customersValue = customers;
    m_entries.clear();
    m_entries.reserve(static_cast<std::size_t>(customers.size()));
    for (const QVariant &value : customers) {
        const QVariantMap map = value.toMap();
        const QVariant phone = map.value(QStringLiteral("phone"));
        // A missing "phone" key reads as a null QVariant and becomes an empty QString, the empty
        // phone that CustomerEntry expects.
        m_entries.push_back({map.value(QStringLiteral("id")).toString(), map.value(QStringLiteral("name")).toString(),
                             phone.isNull() ? QString() : phone.toString()});
    }
    // This is emitted on every call, even when the same list is set again; refilter then runs
    // against the new entries.
    emit customersChanged();
    refilter();
}

void CustomerSuggestionModel::setText(const QString &text)
{
    // Unchanged text returns early, so a view is not reset when nothing changed.
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
    refilter();
}

QString CustomerSuggestionModel::nameOf(const QString &id) const
{
    // An empty id returns empty without a scan. Otherwise it scans all customers, not only the
    // current matches, and the first entry with that id wins.
    if (id.isEmpty())
        return {};
    for (const CustomerEntry &entry : m_entries) {
        if (entry.id == id)
            return entry.name;
    }
    return {};
}

QString CustomerSuggestionModel::idAt(int row) const
{
    // An out-of-range row gives an empty id rather than failing.
    return row >= 0 && row < count() ? m_entries[static_cast<std::size_t>(m_rows[static_cast<std::size_t>(row)])].id
                                     : QString();
}

QString CustomerSuggestionModel::nameAt(int row) const
{
    // Follows the same mapping and bounds as idAt.
    return row >= 0 && row < count() ? m_entries[static_cast<std::size_t>(m_rows[static_cast<std::size_t>(row)])].name
                                     : QString();
}

void CustomerSuggestionModel::refilter()
{
    // The model is always reset, but countChanged is emitted only when the number of matches
    // differs.
    const int before = count();
    beginResetModel();
    // Uses the matcher's default limit, kSuggestionLimit, so at most that many suggestions are
    // shown.
    m_rows = CustomerMatcher::matches(m_entries, m_text);
    endResetModel();
    if (count() != before)
        emit countChanged();
}

} // namespace marqen::app::screens
