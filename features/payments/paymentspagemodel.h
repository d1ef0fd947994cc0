#pragma once

#include "features/payments/paymentrepository.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace marqen::ledger {
class LocalQueryStream;
}

namespace marqen::app {

struct PaymentsContext;

// The payments list: every payment received, newest first, following the payments query for the trimmed search
// text (a new text replaces the query).
class PaymentsPageModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // What the field holds; the query follows its trimmed text.
    Q_PROPERTY(QString searchField READ searchField WRITE setSearchField NOTIFY searchChanged)
    Q_PROPERTY(QString searchText READ searchText NOTIFY searchChanged)
    // True until the first result of the current query has arrived.
    Q_PROPERTY(bool loading READ loading NOTIFY rowsChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY rowsChanged)
    // [{id, customerId, customerName, dateLine, amount}]
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)

public:
    explicit PaymentsPageModel(QObject *parent = nullptr);
    PaymentsPageModel(const PaymentsContext &context, QObject *parent);
    explicit PaymentsPageModel(payments::PaymentRepository repository, QObject *parent = nullptr);
    ~PaymentsPageModel() override;

    [[nodiscard]] const QString &searchField() const { return m_field; }
    [[nodiscard]] const QString &searchText() const { return m_search; }
    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] bool empty() const { return !m_loading && m_payments.empty(); }
    [[nodiscard]] QVariantList rows() const;
    [[nodiscard]] const std::vector<ledger::PaymentModel> &payments() const { return m_payments; }

    void setSearchField(const QString &text);
    Q_INVOKABLE void clearSearch() { setSearchField(QString()); }

    // A card's date line: year-month-day, then " • " and the notes when there are notes (an invoice's upfront
    // payment: "دفعة مقدمة للفاتورة #" and the invoice's number).
    [[nodiscard]] static QString dateLine(const ledger::PaymentModel &payment, bool arabic);
    // The name on a card: the joined customer name, or "عميل" / "Customer" when there is none.
    [[nodiscard]] static QString displayName(const ledger::PaymentModel &payment, bool arabic);

signals:
    void searchChanged();
    void rowsChanged();

private:
    void listen();

    payments::PaymentRepository m_repository;
    QString m_field;
    QString m_search;
    bool m_loading = true;
    bool m_arabic = true;
    std::vector<ledger::PaymentModel> m_payments;
    std::unique_ptr<ledger::LocalQueryStream> m_stream;
};

} // namespace marqen::app
