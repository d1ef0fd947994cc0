#pragma once

#include "core/ledger/ledgermodels.h"
#include "core/ledger/localquerystream.h"
#include "core/ledger/databaseservice.h"
#include "features/accounts/invoiceterms.h"
#include "features/accounts/scheduleddue.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace marqen::accounts {

// The live ledger lists one page works from: customers, invoices, payments, terms and every listed customer's
// balance, each replaced by the latest delivery of its watched query, and the installment dues derived from them.
// Every delivery emits changed(). Lives on the UI thread, as long as the page that made it.
class AccountData final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    // Where the balances come from. Both give every listed customer's summary (all zero without ledger entries)
    // once its balance has been read, and drop the balance of a customer who leaves the list.
    enum class BalanceSource {
        OneQuery, // one grouped query over all customers
        PerCustomer, // one watched query per listed customer
    };

    static inline const QString kLoadError = QStringLiteral("تعذر تحميل البيانات");

    // Starts listening at once, through the repositories over the ledger open in `database`.
    explicit AccountData(ledger::DatabaseService &database, BalanceSource source = BalanceSource::OneQuery,
                         QObject *parent = nullptr);
    ~AccountData() override;

    // True until the customers, invoices, payments and terms have each arrived once, or a query failed.
    [[nodiscard]] bool loading() const { return m_loading; }
    // Empty, or "تعذر تحميل البيانات" once any query failed (it stays; later deliveries still update the lists).
    [[nodiscard]] QString error() const { return m_error; }
    [[nodiscard]] bool hasError() const { return !m_error.isEmpty(); }
    [[nodiscard]] BalanceSource balanceSource() const { return m_source; }

    [[nodiscard]] const std::vector<ledger::CustomerModel> &customers() const { return m_customers; }
    [[nodiscard]] const std::vector<ledger::InvoiceModel> &invoices() const { return m_invoices; }
    [[nodiscard]] const std::vector<ledger::PaymentModel> &payments() const { return m_payments; }
    [[nodiscard]] const std::vector<InvoiceTerms> &terms() const { return m_terms; }
    // Customer id → balance, for listed customers whose balance has arrived.
    [[nodiscard]] const QHash<QString, ledger::CustomerBalanceSummary> &balances() const { return m_balances; }

    // The installment dues of all listed customers, computed now from the current lists: customer by customer
    // in list order, each allocated oldest due first; only invoices whose terms are "installments" are listed,
    // though credit and cash invoices absorb payments. Throws ArgumentError "Invalid installment plan".
    [[nodiscard]] std::vector<ScheduledDue> dues() const;

    // Stops every query; nothing is delivered afterwards. The destructor does the same.
    void dispose();
    [[nodiscard]] bool isListening() const { return m_customersStream != nullptr; }

signals:
    void changed();
    void loadingChanged();
    void errorChanged();

private:
    void listen();
    void onCustomers(std::vector<ledger::CustomerModel> customers);
    void onAllBalances(std::map<QString, ledger::CustomerBalanceSummary> balances);
    void syncBalanceStreams();
    void rebuildBalances();
    void fail(const QString &message);
    void setLoading(bool loading);
    // The data is loaded once each list has delivered its first result: a page that showed its lists as loaded
    // with the customers alone would show "no invoices" for a moment, and a count read then would be wrong.
    enum Arrived : unsigned { TermsArrived = 1, CustomersArrived = 2, InvoicesArrived = 4, PaymentsArrived = 8 };
    void arrived(Arrived list);

    ledger::DatabaseService &m_database;
    const BalanceSource m_source;
    bool m_loading = true;
    unsigned m_arrived = 0;
    QString m_error;

    std::vector<ledger::CustomerModel> m_customers;
    std::vector<ledger::InvoiceModel> m_invoices;
    std::vector<ledger::PaymentModel> m_payments;
    std::vector<InvoiceTerms> m_terms;
    QHash<QString, ledger::CustomerBalanceSummary> m_balances;

    // One query: its latest result, and the customers that were listed when it arrived (a customer listed
    // since has no balance until the next result).
    std::map<QString, ledger::CustomerBalanceSummary> m_allBalances;
    QSet<QString> m_coveredCustomers;

    std::unique_ptr<ledger::LocalQueryStream> m_termsStream;
    std::unique_ptr<ledger::LocalQueryStream> m_customersStream;
    std::unique_ptr<ledger::LocalQueryStream> m_invoicesStream;
    std::unique_ptr<ledger::LocalQueryStream> m_paymentsStream;
    std::unique_ptr<ledger::LocalQueryStream> m_allBalancesStream;
    std::unordered_map<QString, std::unique_ptr<ledger::LocalQueryStream>> m_balanceStreams;
};

} // namespace marqen::accounts
