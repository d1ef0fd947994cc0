#pragma once

#include "core/ledger/appdatabase.h"
#include "core/ledger/correctiondao.h"
#include "core/ledger/ledgerdocument.h"
#include "core/ledger/ledgermodels.h"
#include "core/ledger/localquerystream.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace marqen::ledger {

inline constexpr const char *kWorkspace = "default";

// A line as handed to the invoice write; absent members keep their defaults (quantity 1, discount 0) in the
// table and stay absent in the outbox payload, which copies the line as given.
struct InvoiceLineInput
{
    QString description;
    std::optional<std::int64_t> quantity;
    std::int64_t unitPriceMinor = 0;
    std::optional<std::int64_t> discountMinor;
    std::optional<QString> productId;
};

// Everything `createInvoiceWithTerms` takes. Amounts in minor units; dates are local date-times.
struct NewInvoice
{
    QString customerId;
    std::int64_t discountMinor = 0;
    QDateTime firstDueDate;
    QDateTime invoiceDate;
    bool manualAmount = false;
    std::vector<InvoiceLineInput> items;
    QString method;
    int months = 1;
    std::optional<QString> notes;
    std::int64_t totalMinor = 0;
    std::int64_t upfrontMinor = 0;
};

struct SyncStateUpdate
{
    std::optional<QString> lastCursor;
    std::optional<QString> lastError;
    std::optional<std::int64_t> lastSuccessAt;
};

// The ledger's data access over one database. Every write appends its outbox rows in the same unit of work and
// then notifies the watched queries. Holds the database and nothing else.
class AppDao
{
public:
    explicit AppDao(std::shared_ptr<AppDatabase> database);

    [[nodiscard]] const std::shared_ptr<AppDatabase> &database() const { return m_database; }

    static void createTables(SQLite::Database &connection);

    // With an opening balance, its "adjustment" entry is written in the same transaction as the customer.
    QCoro::Task<QString> createCustomer(QString name, std::optional<QString> phone, std::optional<QString> notes,
                                        std::optional<OpeningBalance> opening = std::nullopt);
    QCoro::Task<> updateCustomer(QString id, QString name, std::optional<QString> phone, std::optional<QString> notes);
    // Refused with StateError "Cannot delete a customer with an outstanding balance" unless the balance is zero:
    // archiving would drop a debt (or a credit) out of every total.
    QCoro::Task<> softDeleteCustomer(QString id);

    // Throws ArgumentError "Invalid invoice terms" / "Invalid payment schedule" before touching the database.
    QCoro::Task<QString> createInvoiceWithTerms(NewInvoice invoice);
    QCoro::Task<> postInvoice(QString invoiceId);
    // Returns without effect when the key is already stored. The amount is positive, checked by callers.
    QCoro::Task<> addPayment(std::int64_t amountMinor, QString customerId, QString idempotencyKey,
                             std::optional<QString> notes, QDateTime paymentDate);

    // Reads. Watched ones deliver at once and after every change notice until the returned stream is destroyed;
    // rows are mapped on the connection thread. A required column that is null fails the run.
    template <typename T>
    using Deliver = std::function<void(T)>;
    using OnError = LocalQueryStream::OnError;

    [[nodiscard]] std::unique_ptr<LocalQueryStream> watchCustomers(std::optional<QString> search,
                                                                   Deliver<std::vector<CustomerModel>> onData,
                                                                   OnError onError) const;
    [[nodiscard]] std::unique_ptr<LocalQueryStream> watchCustomer(QString id,
                                                                  Deliver<std::optional<CustomerModel>> onData,
                                                                  OnError onError) const;
    [[nodiscard]] std::unique_ptr<LocalQueryStream> watchAllInvoices(Deliver<std::vector<InvoiceModel>> onData,
                                                                     OnError onError) const;
    [[nodiscard]] std::unique_ptr<LocalQueryStream> watchInvoice(QString id, Deliver<std::optional<InvoiceModel>> onData,
                                                                 OnError onError) const;
    [[nodiscard]] QCoro::Task<std::vector<InvoiceItemModel>> getInvoiceItems(QString invoiceId) const;
    // The id of the payment stored under this idempotency key, archived or not; none when there is none.
    [[nodiscard]] QCoro::Task<std::optional<QString>> paymentIdForKey(QString idempotencyKey) const;
    // Each terms row as a map of column name to value.
    [[nodiscard]] std::unique_ptr<LocalQueryStream> watchInvoiceTerms(Deliver<SqlRows> onData, OnError onError) const;
    [[nodiscard]] std::unique_ptr<LocalQueryStream> watchAllPayments(std::optional<QString> search,
                                                                     Deliver<std::vector<PaymentModel>> onData,
                                                                     OnError onError) const;
    [[nodiscard]] std::unique_ptr<LocalQueryStream> watchBalance(QString customerId, Deliver<CustomerBalance> onData,
                                                                 OnError onError) const;
    // The same aggregate for every customer with ledger entries, in one grouped query.
    [[nodiscard]] std::unique_ptr<LocalQueryStream> watchAllBalances(Deliver<std::vector<CustomerBalance>> onData,
                                                                     OnError onError) const;
    [[nodiscard]] std::unique_ptr<LocalQueryStream> watchWorkspaceStats(Deliver<WorkspaceStats> onData,
                                                                        OnError onError) const;
    [[nodiscard]] std::unique_ptr<LocalQueryStream> watchCustomerLedger(QString customerId,
                                                                        Deliver<std::vector<LedgerEntryRow>> onData,
                                                                        OnError onError) const;
    [[nodiscard]] std::unique_ptr<LocalQueryStream> watchPendingOutboxCount(Deliver<std::int64_t> onData,
                                                                            OnError onError) const;

    // The same reads once, on the connection (for tools and for jobs that already run there).
    static std::vector<CustomerModel> readCustomers(SQLite::Database &c, const std::optional<QString> &search);
    static std::vector<InvoiceModel> readAllInvoices(SQLite::Database &c);
    static std::vector<PaymentModel> readAllPayments(SQLite::Database &c, const std::optional<QString> &search);
    static SqlRows readInvoiceTerms(SQLite::Database &c);
    static CustomerBalance readBalance(SQLite::Database &c, const QString &customerId);
    static std::vector<CustomerBalance> readAllBalances(SQLite::Database &c);
    static std::vector<LedgerEntryRow> readCustomerLedger(SQLite::Database &c, const QString &customerId);
    static std::vector<InvoiceItemModel> readInvoiceItems(SQLite::Database &c, const QString &invoiceId);
    // The customers', invoices', payments', terms' and balances' rows of the named customers only, in the order and
    // with the columns of the whole reads above (customers listed live only, as readCustomers lists them).
    static std::vector<CustomerModel> readCustomersOf(SQLite::Database &c, const QSet<QString> &customerIds);
    static std::vector<InvoiceModel> readInvoicesOf(SQLite::Database &c, const QSet<QString> &customerIds);
    static std::vector<PaymentModel> readPaymentsOf(SQLite::Database &c, const QSet<QString> &customerIds);
    static SqlRows readInvoiceTermsOf(SQLite::Database &c, const QSet<QString> &customerIds);
    static std::vector<CustomerBalance> readBalancesOf(SQLite::Database &c, const QSet<QString> &customerIds);

    // The whole local ledger as one JSON map (the body of a backup file), read in one transaction.
    [[nodiscard]] QCoro::Task<nlohmann::ordered_json> exportLocalSnapshot() const;

    // The same export inside a job already running on the connection (it joins that job's transaction).
    static nlohmann::ordered_json exportLocalSnapshotIn(SQLite::Database &c);

    // Writes a backup's ledger into an empty ledger with the file's archive row (`sourceIdentity`, `sourceText`), in
    // one transaction. False when the same file was imported before; StateError when the ledger holds any row;
    // FormatError when the document is invalid.
    QCoro::Task<bool> importBackup(const LedgerDocument &document, std::string sourceIdentity, std::string sourceText);

    QCoro::Task<> markOutboxAcknowledged(QStringList operationIds);
    QCoro::Task<> updateSyncState(SyncStateUpdate update);

    // The same steps for use inside a job already running on the connection (they join its transaction).
    static void validateInvoiceTerms(const NewInvoice &invoice);
    static std::string insertInvoiceWithTerms(SQLite::Database &c, const NewInvoice &invoice, std::int64_t now,
                                              bool *recordedUpfront);
    static void postInvoiceIn(SQLite::Database &c, const std::string &invoiceId, std::int64_t now);
    // Returns false when the idempotency key was already stored.
    static bool addPaymentIn(SQLite::Database &c, std::int64_t amountMinor, const std::string &customerId,
                             const std::string &idempotencyKey, const std::optional<std::string> &notes,
                             std::int64_t paymentDateMs, std::int64_t now, bool inTransaction);
    static void enqueueOutbox(SQLite::Database &c, const std::string &entityId, const char *entityType,
                              const char *operationType, const nlohmann::ordered_json &payload, std::int64_t now);
    static void markOutboxAcknowledgedIn(SQLite::Database &c, const QStringList &operationIds);
    static void updateSyncStateIn(SQLite::Database &c, const SyncStateUpdate &update, std::int64_t now);

private:
    std::shared_ptr<AppDatabase> m_database;
};

} // namespace marqen::ledger
