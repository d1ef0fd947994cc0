/*
 * Exposes a live customer list to QML as a list model. listen() opens a repository stream,
 * filtered when the search is non-empty; each delivery replaces every row through a model reset,
 * and a failure keeps the current rows and sets errorText. start() listens without a filter.
 * setSearchText() restarts a single-shot timer whose timeout listens again with the text current
 * at that moment, and close() stops both the timer and the stream. m_loading starts true, so the
 * list reads as loading until its first delivery or failure.
 */
#include "features/customers/customerlistcontroller.h"

#include "core/base/errors.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCustomerList, "marqen.customers")

namespace marqen::customers {

CustomerListController::CustomerListController(CustomerRepository repository, QObject *parent)
    : QAbstractListModel(parent)
    , m_repository(std::move(repository))
{
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(kSearchDebounceMs);
    // The timeout reads m_searchText at the moment it fires, so only the latest text is searched.
    connect(&m_debounce, &QTimer::timeout, this, [this] { listen(m_searchText); });
}

CustomerListController::~CustomerListController()
{
    // Releases the stream and stops the timer before the members are destroyed.
    close();
}

int CustomerListController::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent has no children.
    return parent.isValid() ? 0 : count();
}

QVariant CustomerListController::data(const QModelIndex &index, int role) const
{
    // An invalid or out-of-range index gives an empty QVariant.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const CustomerModel &c = m_customers[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return c.name;
    case IdRole:
        return c.id;
    case PhoneRole:
        // A customer without a phone or notes gives a null QVariant, not an empty string.
        return c.phone ? QVariant(*c.phone) : QVariant();
    case NotesRole:
        return c.notes ? QVariant(*c.notes) : QVariant();
    case CreatedAtRole:
        return c.createdAt();
    default:
        return {};
    }
}

QHash<int, QByteArray> CustomerListController::roleNames() const
{
    return {
        {IdRole, "id"}, {NameRole, "name"}, {PhoneRole, "phone"}, {NotesRole, "notes"}, {CreatedAtRole, "createdAt"},
    };
}

void CustomerListController::setSearchText(const QString &text)
{
    if (m_searchText == text)
        return;
    m_searchText = text;
    emit searchTextChanged();
    m_debounce.start(); // restarts: the search runs once typing pauses
}

void CustomerListController::start()
{
    // An empty search becomes no filter in listen().
    listen(QString());
}

void CustomerListController::close()
{
    m_debounce.stop();
    m_stream.reset();
}

void CustomerListController::listen(const QString &search)
{
    // The old stream is dropped before the new one is opened, so only one stream is held at a
    // time.
    m_stream.reset();
    setLoading(true);
    std::optional<QString> filter;
    if (!search.isEmpty())
        filter = search;
    try {
        m_stream = m_repository.watchAll(
            std::move(filter), [this](std::vector<CustomerModel> customers) { deliver(std::move(customers)); },
            [this](const QString &message) { fail(message); });
    } catch (const std::exception &e) {
        fail(marqen::errorText(e));
    }
}

void CustomerListController::deliver(std::vector<CustomerModel> customers)
{
    // The size before the reset is kept so that countChanged fires only when the number of rows
    // actually changes.
    const int before = count();
    beginResetModel();
    m_customers = std::move(customers);
    endResetModel();
    if (count() != before)
        emit countChanged();
    // A successful delivery clears any earlier error text.
    setErrorText(QString());
    setLoading(false);
}

void CustomerListController::fail(const QString &message)
{
    qCWarning(lcCustomerList) << "Reading customers failed:" << message;
    // The rows from the last successful delivery stay as they are.
    setErrorText(message);
    setLoading(false);
}

void CustomerListController::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

void CustomerListController::setErrorText(const QString &text)
{
    if (m_errorText == text)
        return;
    m_errorText = text;
    emit errorTextChanged();
}

} // namespace marqen::customers
