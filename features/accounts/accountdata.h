#pragma once

#include "core/ledger/databaseservice.h"
#include "core/ledger/ledgermodels.h"
#include "core/ledger/localquerychanges.h"
#include "features/accounts/invoiceterms.h"
#include "features/accounts/scheduleddue.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace marqen::ledger {
class AppDatabase;
}

namespace marqen::accounts {

struct AccountPart;

// The live ledger lists one page works from: customers, invoices, payments, terms, every listed customer's balance
// and installment dues. A write that names the customers it touched refreshes only those customers' rows (one
// read of their rows on the connection thread, their dues allocated on a worker thread, then patched into the
// lists here); a change that names no customers (a sync, an import) reads everything again. Each refresh is
// delivered whole, lists, balances and dues together, with one changed(). Lives on the UI thread, as long as the
// page that made it.
class AccountData final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    static inline const QString kLoadError = QStringLiteral("تعذر تحميل البيانات");

    // Starts listening at once, to the ledger open in `database`.
    explicit AccountData(ledger::DatabaseService &database, QObject *parent = nullptr);
    ~AccountData() override;

    // True until the first whole read has arrived, or it failed.
    [[nodiscard]] bool loading() const { return m_loading; }
    // Empty, or "تعذر تحميل البيانات" once any read failed (it stays; later refreshes still update the lists).
    [[nodiscard]] QString error() const { return m_error; }
    [[nodiscard]] bool hasError() const { return !m_error.isEmpty(); }

    [[nodiscard]] const std::vector<ledger::CustomerModel> &customers() const { return m_customers; }
    [[nodiscard]] const std::vector<ledger::InvoiceModel> &invoices() const { return m_invoices; }
    [[nodiscard]] const std::vector<ledger::PaymentModel> &payments() const { return m_payments; }
    [[nodiscard]] const std::vector<InvoiceTerms> &terms() const { return m_terms; }
    // Customer id → balance, for every listed customer (all zero without ledger entries).
    [[nodiscard]] const QHash<QString, ledger::CustomerBalanceSummary> &balances() const { return m_balances; }

    // The installment dues of all listed customers: customer by customer in list order, each allocated oldest due
    // first; only invoices whose terms are "installments" are listed, though credit and cash invoices absorb
    // payments. A customer whose terms cannot be scheduled has none (and a warning in the log).
    [[nodiscard]] const std::vector<ScheduledDue> &dues() const;
    // One customer's share of dues(); empty for a customer not listed.
    [[nodiscard]] const std::vector<ScheduledDue> &duesOf(const QString &customerId) const;

    // What the latest delivery refreshed: everything, or the named customers' rows.
    [[nodiscard]] const ledger::ChangeScope &lastScope() const { return m_lastScope; }

    // Stops listening; nothing is delivered afterwards, not even a refresh already under way. The destructor does
    // the same.
    void dispose();
    [[nodiscard]] bool isListening() const { return m_listening; }

signals:
    void changed();
    void loadingChanged();
    void errorChanged();

private:
    void schedule(const ledger::ChangeScope &scope);
    void pump();
    void apply(AccountPart &part);
    void fail(const QString &message);
    void setLoading(bool loading);

    std::shared_ptr<ledger::AppDatabase> m_database;
    bool m_listening = false;
    bool m_loading = true;
    QString m_error;

    // One refresh at a time, in the order of the changes; changes during a refresh gather into the next one.
    bool m_running = false;
    std::optional<ledger::ChangeScope> m_pending;
    QPointer<QObject> m_inFlight; // the watcher of the refresh under way
    ledger::ChangeScope m_lastScope;

    std::vector<ledger::CustomerModel> m_customers;
    std::vector<ledger::InvoiceModel> m_invoices;
    std::vector<ledger::PaymentModel> m_payments;
    std::vector<InvoiceTerms> m_terms;
    QHash<QString, ledger::CustomerBalanceSummary> m_balances;
    QHash<QString, std::vector<ScheduledDue>> m_duesOf;
    mutable std::optional<std::vector<ScheduledDue>> m_allDues; // dues() in list order, made when first asked
};

} // namespace marqen::accounts
