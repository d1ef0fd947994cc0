#pragma once

#include "features/customers/customerrepository.h"

#include <QAbstractListModel>
#include <QString>
#include <QTimer>

#include <memory>
#include <vector>

namespace marqen::customers {

// A searchable, live list of customers: one row per customer, ordered by name. A change of the search text is
// applied once the text has stayed the same for 300 ms, so typing does not re-run the query per keystroke.
class CustomerListController final : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // The text of the last failed delivery, empty after a successful one.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)

public:
    static constexpr int kSearchDebounceMs = 300;

    enum Role {
        IdRole = Qt::UserRole + 1,
        NameRole,
        PhoneRole,
        NotesRole,
        CreatedAtRole,
    };
    Q_ENUM(Role)

    explicit CustomerListController(CustomerRepository repository, QObject *parent = nullptr);
    ~CustomerListController() override;

    [[nodiscard]] int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] const std::vector<CustomerModel> &customers() const { return m_customers; }
    [[nodiscard]] const QString &searchText() const { return m_searchText; }
    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] int count() const { return static_cast<int>(m_customers.size()); }
    [[nodiscard]] const QString &errorText() const { return m_errorText; }

    void setSearchText(const QString &text);

    // Starts listening to every customer (no search).
    Q_INVOKABLE void start();
    // Stops the listener and any pending search.
    Q_INVOKABLE void close();

signals:
    void searchTextChanged();
    void loadingChanged();
    void countChanged();
    void errorTextChanged();

private:
    void listen(const QString &search);
    void deliver(std::vector<CustomerModel> customers);
    void fail(const QString &message);
    void setLoading(bool loading);
    void setErrorText(const QString &text);

    CustomerRepository m_repository;
    QTimer m_debounce;
    std::unique_ptr<ledger::LocalQueryStream> m_stream;
    std::vector<CustomerModel> m_customers;
    QString m_searchText;
    QString m_errorText;
    bool m_loading = true;
};

} // namespace marqen::customers
