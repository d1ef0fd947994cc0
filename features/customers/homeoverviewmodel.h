#pragma once

#include "features/accounts/tablerows.h"
#include "features/customers/accountpagemodel.h"

#include <QVariantList>
#include <QVariantMap>

namespace marqen::app::screens {

// The home overview's state (activity filter, chart days, search text) and everything both its forms show.
class HomeOverviewModel : public marqen::app::screens::AccountPageModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int activityFilter READ activityFilter WRITE setActivityFilter NOTIFY activityFilterChanged)
    Q_PROPERTY(int chartDays READ chartDays WRITE setChartDays NOTIFY chartDaysChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    // Formatted figures: totalDue, todayCollection, totalCollected, customerCount, monthInstallments, overdueAmounts.
    Q_PROPERTY(QVariantMap figures READ figures NOTIFY figuresChanged)
    // The first 6 activity records: customerId, customerName, kind, date, amount, status, payment.
    Q_PROPERTY(QVariantList activity READ activity NOTIFY activityChanged)
    // The first 4 open dues: customerId, customerName, dueDate, amount, overdue, label, tone.
    Q_PROPERTY(QVariantList dues READ dues NOTIFY duesChanged)
    // The first 4 customers by balance: customerId, name, balance, tone.
    Q_PROPERTY(QVariantList balances READ balances NOTIFY balancesChanged)
    // The three tables' cells, made from the lists above.
    Q_PROPERTY(marqen::app::TableRows *activityTable READ activityTable CONSTANT)
    Q_PROPERTY(marqen::app::TableRows *duesTable READ duesTable CONSTANT)
    Q_PROPERTY(marqen::app::TableRows *balancesTable READ balancesTable CONSTANT)
    // One bar per day: amount, label, height.
    Q_PROPERTY(QVariantList chart READ chart NOTIFY chartChanged)
    Q_PROPERTY(QString today READ today NOTIFY todayChanged)
    // The greeting of the narrow form: "أهلًا، " and the workspace name, or "أهلًا بيك" without a session; follows
    // the language and the signed-in account.
    Q_PROPERTY(QString greeting READ greeting NOTIFY greetingChanged)

public:
    static constexpr int kActivityShown = 6;
    static constexpr int kDuesShown = 4;
    static constexpr int kBalancesShown = 4;

    explicit HomeOverviewModel(QObject *parent = nullptr);

    [[nodiscard]] int activityFilter() const { return m_activityFilter; }
    void setActivityFilter(int filter);
    [[nodiscard]] int chartDays() const { return m_chartDays; }
    void setChartDays(int days);
    [[nodiscard]] const QString &searchText() const { return m_searchText; }
    void setSearchText(const QString &text);

    [[nodiscard]] const QVariantMap &figures() const { return m_figures; }
    [[nodiscard]] const QVariantList &activity() const { return m_activity; }
    [[nodiscard]] const QVariantList &dues() const { return m_dues; }
    [[nodiscard]] const QVariantList &balances() const { return m_balances; }
    [[nodiscard]] const QVariantList &chart() const { return m_chart; }
    [[nodiscard]] TableRows *activityTable() { return &m_activityTable; }
    [[nodiscard]] TableRows *duesTable() { return &m_duesTable; }
    [[nodiscard]] TableRows *balancesTable() { return &m_balancesTable; }
    [[nodiscard]] const QString &today() const { return m_today; }

    [[nodiscard]] QString greeting() const;

    // The tables' rows from the lists' maps. Activity: customer, kind, date, amount in bold, the status as a pill
    // (a payment's in the primary tone). Dues: customer, date, amount in bold, the pill in the overdue or due-soon
    // tone. Balances: customer with an avatar, the balance in its tone, a button opening the account (`tip`).
    [[nodiscard]] static QList<TableRows::Row> activityRows(const QVariantList &activity);
    [[nodiscard]] static QList<TableRows::Row> duesRows(const QVariantList &dues);
    [[nodiscard]] static QList<TableRows::Row> balancesRows(const QVariantList &balances, const QString &tip);

signals:
    void activityFilterChanged();
    void chartDaysChanged();
    void searchTextChanged();
    void figuresChanged();
    void activityChanged();
    void duesChanged();
    void balancesChanged();
    void chartChanged();
    void todayChanged();
    void greetingChanged();

protected:
    void recompute(const AccountSnapshot &data, const QDateTime &now) override;
    [[nodiscard]] QString stateKey() const override { return QStringLiteral("home"); }
    [[nodiscard]] QVariantMap pageState() const override;
    void restorePageState(const QVariantMap &state) override;

private:
    int m_activityFilter = 0;
    int m_chartDays = 7;
    QString m_searchText;
    QVariantMap m_figures;
    QVariantList m_activity;
    QVariantList m_dues;
    QVariantList m_balances;
    QVariantList m_chart;
    QString m_today;
    TableRows m_activityTable;
    TableRows m_duesTable;
    TableRows m_balancesTable;
};

} // namespace marqen::app::screens
