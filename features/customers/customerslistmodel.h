#pragma once

#include "features/accounts/tablerows.h"
#include "features/customers/accountpagemodel.h"

#include <QVariantList>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

namespace marqen::app::screens {

// The customers list's state (search, status filter, page, sort) shared by both forms, and what each form shows.
class CustomersListModel : public marqen::app::screens::AccountPageModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(int statusFilter READ statusFilter WRITE setStatusFilter NOTIFY statusFilterChanged)
    Q_PROPERTY(int page READ page WRITE setPage NOTIFY pageChanged)
    Q_PROPERTY(bool newestFirst READ newestFirst WRITE setNewestFirst NOTIFY newestFirstChanged)
    // customerCount, totalDue, overdueCustomers (formatted).
    Q_PROPERTY(QVariantMap figures READ figures NOTIFY figuresChanged)
    // The wide table's page: maps of id, name, phone, invoiced, paid, remaining, remainingTone, lastDealing,
    // pill, pillTone.
    Q_PROPERTY(QVariantList pageRows READ pageRows NOTIFY pageRowsChanged)
    // The wide table's cells, made from pageRows.
    Q_PROPERTY(marqen::app::TableRows *pageTable READ pageTable CONSTANT)
    // The narrow cards: id, name, phone, pill, pillTone, invoices, remaining, remainingTone.
    Q_PROPERTY(QVariantList cards READ cards NOTIFY cardsChanged)
    // The pager: text, shownPage, numbers (list of page indexes), hasPrevious, hasNext, matching, cardsShown.
    Q_PROPERTY(QVariantMap pager READ pager NOTIFY pagerChanged)
    Q_PROPERTY(int matchingCount READ matchingCount NOTIFY matchingCountChanged)

public:
    explicit CustomersListModel(QObject *parent = nullptr);

    [[nodiscard]] const QString &searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    [[nodiscard]] int statusFilter() const { return m_statusFilter; }
    void setStatusFilter(int filter);
    [[nodiscard]] int page() const { return m_page; }
    void setPage(int page);
    [[nodiscard]] bool newestFirst() const { return m_newestFirst; }
    void setNewestFirst(bool newestFirst);

    [[nodiscard]] const QVariantMap &figures() const { return m_figures; }
    [[nodiscard]] const QVariantList &pageRows() const { return m_pageRows; }
    [[nodiscard]] const QVariantList &cards() const { return m_cards; }
    [[nodiscard]] TableRows *pageTable() { return &m_pageTable; }
    [[nodiscard]] const QVariantMap &pager() const { return m_pager; }
    [[nodiscard]] int matchingCount() const { return m_matchingCount; }

    // The narrow form's "تحميل المزيد": one more batch.
    Q_INVOKABLE void loadMore() { setPage(m_page + 1); }
    // Archives the customer; the lists follow when the watched queries report it.
    Q_INVOKABLE void deleteCustomer(const QString &customerId);
    QCoro::Task<bool> remove(QString customerId);

    // The table's rows from pageRows' maps: the customer with avatar and phone, invoiced, paid, the remaining amount
    // in bold in its tone, the last dealing, the status pill, and the customer's menu acting through `owner`.
    [[nodiscard]] static QList<TableRows::Row> tableRows(const QVariantList &pageRows, QObject *owner);

signals:
    void searchTextChanged();
    void statusFilterChanged();
    void pageChanged();
    void newestFirstChanged();
    void figuresChanged();
    void pageRowsChanged();
    void cardsChanged();
    void pagerChanged();
    void matchingCountChanged();

protected:
    void recompute(const AccountSnapshot &data, const QDateTime &now) override;
    [[nodiscard]] QString stateKey() const override { return QStringLiteral("customers"); }
    [[nodiscard]] QVariantMap pageState() const override;
    void restorePageState(const QVariantMap &state) override;

private:
    QString m_searchText;
    int m_statusFilter = 0;
    int m_page = 0;
    bool m_newestFirst = true;
    QVariantMap m_figures;
    QVariantList m_pageRows;
    TableRows m_pageTable;
    QVariantList m_cards;
    QVariantMap m_pager;
    int m_matchingCount = 0;
};

} // namespace marqen::app::screens
