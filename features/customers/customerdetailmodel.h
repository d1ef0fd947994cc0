#pragma once

#include "features/accounts/tablerows.h"
#include "features/customers/accountpagemodel.h"
#include "features/customers/balancecorrectioncontroller.h"

#include <QVariantList>
#include <QVariantMap>

#include <memory>

namespace marqen::app::screens {

// One customer's page: the customer id is fixed when the page opens; the tab and the invoice filter are its state.
class CustomerDetailModel : public marqen::app::screens::AccountPageModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString customerId READ customerId WRITE setCustomerId NOTIFY customerIdChanged)
    Q_PROPERTY(int tab READ tab WRITE setTab NOTIFY tabChanged)
    Q_PROPERTY(QString invoiceFilter READ invoiceFilter WRITE setInvoiceFilter NOTIFY invoiceFilterChanged)
    Q_PROPERTY(bool found READ found NOTIFY foundChanged)
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(QString phone READ phone NOTIFY phoneChanged)
    // invoiced, paid, outstanding, outstandingLabel, overdue.
    Q_PROPERTY(QVariantMap cards READ cards NOTIFY cardsChanged)
    // The tab's rows. Invoices: id, number, date, posted, status, value. Payments: date, description, value.
    Q_PROPERTY(QVariantList tabRows READ tabRows NOTIFY tabRowsChanged)
    Q_PROPERTY(QString footerCount READ footerCount NOTIFY footerCountChanged)
    Q_PROPERTY(QString footerTotal READ footerTotal NOTIFY footerTotalChanged)
    // The first 4 movements: date, type, payment, description, amount.
    Q_PROPERTY(QVariantList movements READ movements NOTIFY movementsChanged)
    // At most 5 open dues: date, amount, overdue, pill.
    Q_PROPERTY(QVariantList dues READ dues NOTIFY duesChanged)
    // phone, createdAt, notes, discounts (empty while the balance is not loaded).
    Q_PROPERTY(QVariantMap details READ details NOTIFY detailsChanged)
    // The tab's table and the movements' table, made from tabRows and movements.
    Q_PROPERTY(marqen::app::TableRows *tabTable READ tabTable CONSTANT)
    Q_PROPERTY(marqen::app::TableRows *movementsTable READ movementsTable CONSTANT)
    // The balance correction dialog's state, for this customer; null without a database.
    Q_PROPERTY(marqen::customers::BalanceCorrectionController *balanceCorrection READ balanceCorrection CONSTANT)

public:
    explicit CustomerDetailModel(QObject *parent = nullptr);

    [[nodiscard]] const QString &customerId() const { return m_customerId; }
    void setCustomerId(const QString &id);
    [[nodiscard]] int tab() const { return m_tab; }
    void setTab(int tab);
    [[nodiscard]] const QString &invoiceFilter() const { return m_invoiceFilter; }
    void setInvoiceFilter(const QString &filter);

    [[nodiscard]] bool found() const { return m_found; }
    [[nodiscard]] const QString &name() const { return m_name; }
    [[nodiscard]] const QString &phone() const { return m_phone; }
    [[nodiscard]] const QVariantMap &cards() const { return m_cards; }
    [[nodiscard]] const QVariantList &tabRows() const { return m_tabRows; }
    [[nodiscard]] const QString &footerCount() const { return m_footerCount; }
    [[nodiscard]] const QString &footerTotal() const { return m_footerTotal; }
    [[nodiscard]] const QVariantList &movements() const { return m_movements; }
    [[nodiscard]] const QVariantList &dues() const { return m_dues; }
    [[nodiscard]] const QVariantMap &details() const { return m_details; }
    [[nodiscard]] customers::BalanceCorrectionController *balanceCorrection() const { return m_balanceCorrection.get(); }
    [[nodiscard]] TableRows *tabTable() { return &m_tabTable; }
    [[nodiscard]] TableRows *movementsTable() { return &m_movementsTable; }

    // The tab's rows from tabRows' maps. Invoices (tab 0): the number in bold, date, status pill (settled when
    // posted, else due soon), value, the eye button (`tip`). Payments: date, description, the value in bold and the
    // settled tone, the receipt button (`tip`).
    [[nodiscard]] static QList<TableRows::Row> tabTableRows(const QVariantList &tabRows, int tab, const QString &tip);
    // The movements' rows: date, the type as a pill, description, amount in bold; a payment's in the settled tone.
    [[nodiscard]] static QList<TableRows::Row> movementRows(const QVariantList &movements);

signals:
    void customerIdChanged();
    void tabChanged();
    void invoiceFilterChanged();
    void foundChanged();
    void nameChanged();
    void phoneChanged();
    void cardsChanged();
    void tabRowsChanged();
    void footerCountChanged();
    void footerTotalChanged();
    void movementsChanged();
    void duesChanged();
    void detailsChanged();

protected:
    void recompute(const AccountSnapshot &data, const QDateTime &now) override;

private:
    void makeBalanceCorrection();

    std::unique_ptr<customers::BalanceCorrectionController> m_balanceCorrection;
    QString m_customerId;
    int m_tab = 0;
    QString m_invoiceFilter = QStringLiteral("all");
    bool m_found = false;
    QString m_name;
    QString m_phone;
    QVariantMap m_cards;
    QVariantList m_tabRows;
    QString m_footerCount;
    QString m_footerTotal;
    QVariantList m_movements;
    QVariantList m_dues;
    QVariantMap m_details;
    TableRows m_tabTable;
    TableRows m_movementsTable;
};

} // namespace marqen::app::screens
