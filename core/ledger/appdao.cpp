/*
 * Writes the local ledger in SQLite: customers, invoices with their lines and payment terms,
 * payments, the sync outbox and the sync state. Each public coroutine packs its arguments into a
 * callback run on the database with transaction or run, awaits it, then announces the change
 * through LocalQueryChanges. Customer, invoice and payment writes also queue a sync_outbox row
 * through the same connection. The static "In" helpers take a connection the caller already holds,
 * so a new invoice is inserted as a draft, posted with an invoice_charge ledger entry, and given
 * its upfront payment inside one transaction.
 */
#include "core/ledger/appdao.h"

#include "core/ledger/lineamount.h"
#include "core/ledger/localquerychanges.h"
#include "core/ledger/sqlhelpers.h"
#include "core/ledger/schema.h"
#include "core/ledger/upfrontpaymentnotes.h"
#include "core/base/errors.h"
#include "core/base/ids.h"
#include "core/base/localday.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <qcoro/qcorofuture.h>

namespace marqen::ledger {

using nlohmann::ordered_json;

namespace {

// The draft invoice columns that posting needs, read once so the status update and the ledger
// entry use the same values.
struct PostableInvoice
{
    std::string id;
    std::string workspaceId;
    std::string customerId;
    std::int64_t totalMinor = 0;
    std::int64_t discountMinor = 0;
    std::optional<std::string> notes;
    std::int64_t invoiceDate = 0;
};

// Throws StateError when no undeleted invoice has this id, or when its status is anything but
// draft, so posting the same invoice twice fails on the second read instead of writing a second
// charge.
PostableInvoice readPostable(SQLite::Database &c, const std::string &invoiceId)
{
    SQLite::Statement s(c, "SELECT * FROM invoices WHERE id = ? AND deleted_at IS NULL LIMIT 1");
    s.bind(1, invoiceId);
    if (!s.executeStep())
        throw StateError("Invoice " + invoiceId + " not found");
    if (s.getColumn("status").getString() != "draft")
        throw StateError("Invoice already posted or voided");
    PostableInvoice row;
    row.id = invoiceId;
    row.workspaceId = s.getColumn("workspace_id").getString();
    row.customerId = s.getColumn("customer_id").getString();
    row.totalMinor = s.getColumn("total_minor").getInt64();
    row.discountMinor = s.getColumn("discount_minor").getInt64();
    if (!s.getColumn("notes").isNull())
        row.notes = s.getColumn("notes").getString();
    row.invoiceDate = s.getColumn("invoice_date").getInt64();
    return row;
}

// amountMinor is signed by the caller: invoice charges come in positive, payment receipts
// negative. occurredAt is the business date of the event, now is when the row was written.
void insertLedgerEntry(SQLite::Database &c, const std::string &workspaceId, const std::string &customerId,
                       const std::string &sourceId, const char *eventType, std::int64_t amountMinor,
                       const std::optional<std::string> &notes, std::int64_t occurredAt, std::int64_t now)
{
    SQLite::Statement s(c, "INSERT INTO ledger_entries (id, workspace_id, customer_id, source_id, event_type, "
                           "amount_minor, notes, occurred_at, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    s.bind(1, newId());
    s.bind(2, workspaceId);
    s.bind(3, customerId);
    s.bind(4, sourceId);
    s.bind(5, eventType);
    s.bind(6, static_cast<std::int64_t>(amountMinor));
    bindTextOrNull(s, 7, notes);
    s.bind(8, static_cast<std::int64_t>(occurredAt));
    s.bind(9, static_cast<std::int64_t>(now));
    s.exec();
}

// The UPDATE itself does not test the status; it depends on readPostable having seen a draft. The
// charge is net of discount: total 12000 with discount 2000 writes an entry of 10000.
void applyPost(SQLite::Database &c, const PostableInvoice &invoice, std::int64_t now)
{
    SQLite::Statement update(c, "UPDATE invoices SET status = 'posted', updated_at = ?, version = version + 1 "
                                "WHERE id = ?");
    update.bind(1, static_cast<std::int64_t>(now));
    update.bind(2, invoice.id);
    update.exec();
    insertLedgerEntry(c, invoice.workspaceId, invoice.customerId, invoice.id, "invoice_charge",
                      invoice.totalMinor - invoice.discountMinor, invoice.notes, invoice.invoiceDate, now);
    ordered_json payload;
    payload["id"] = invoice.id;
    payload["status"] = "posted";
    // The outbox payload carries only the id and the new status, as an update of the invoice.
    AppDao::enqueueOutbox(c, invoice.id, "invoice", "update", payload, now);
}

} // namespace

AppDao::AppDao(std::shared_ptr<AppDatabase> database)
    : m_database(std::move(database))
{
}

void AppDao::createTables(SQLite::Database &connection)
{
    Schema::createTables(connection);
}

// Every outbox row is stamped with kWorkspace, base_version 0 and status pending; the payload is
// stored as JSON text, and ordered_json keeps its keys in the order they were set. INSERT OR
// IGNORE means a clashing operation id writes nothing and raises no error.
void AppDao::enqueueOutbox(SQLite::Database &c, const std::string &entityId, const char *entityType,
                           const char *operationType, const ordered_json &payload, std::int64_t now)
{
    SQLite::Statement s(c, "INSERT OR IGNORE INTO sync_outbox (operation_id, workspace_id, entity_type, entity_id, "
                           "operation_type, payload_json, base_version, created_at, status) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    s.bind(1, newId());
    s.bind(2, kWorkspace);
    s.bind(3, entityType);
    s.bind(4, entityId);
    s.bind(5, operationType);
    s.bind(6, payload.dump());
    s.bind(7, 0);
    s.bind(8, static_cast<std::int64_t>(now));
    s.bind(9, "pending");
    s.exec();
}

QCoro::Task<QString> AppDao::createCustomer(QString name, std::optional<QString> phone, std::optional<QString> notes,
                                            std::optional<OpeningBalance> opening)
{
    // Taken before the first wait: this DAO may be replaced (an account switch) while the write runs.
    const std::shared_ptr<LocalQueryChanges> changes = m_database->changes();
    // The id is made outside the callback so it can be returned and announced after the commit.
    const std::string id = newId();
    // GCC 12 destroys temporaries of a co_await expression twice: build every future in a statement of its own.
    auto done = m_database->transaction([id, name = name.toStdString(), phone = utf8(phone), notes = utf8(notes),
                                         opening](SQLite::Database &c) {
        const std::int64_t now = nowMs();
        SQLite::Statement s(c, "INSERT INTO customers (id, workspace_id, name, phone, notes, version, created_at, "
                               "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        s.bind(1, id);
        s.bind(2, kWorkspace);
        s.bind(3, name);
        bindTextOrNull(s, 4, phone);
        bindTextOrNull(s, 5, notes);
        s.bind(6, 0);
        s.bind(7, static_cast<std::int64_t>(now));
        s.bind(8, static_cast<std::int64_t>(now));
        s.exec();
        ordered_json payload;
        payload["id"] = id;
        payload["workspace_id"] = kWorkspace;
        payload["name"] = name;
        payload["phone"] = textOrNull(phone);
        payload["notes"] = textOrNull(notes);
        enqueueOutbox(c, id, "customer", "create", payload, now);
        // The opening balance is written by the same callback and connection as the customer row.
        if (opening)
            CorrectionDao::insertOpeningBalanceIn(c, id, *opening, now);
    });
    co_await done;
    const QString created = QString::fromStdString(id);
    // Reached only after the awaited write has finished, so a notice is sent only for a completed
    // write.
    changes->notify(ChangeScope::of(created));
    co_return created;
}

QCoro::Task<> AppDao::updateCustomer(QString id, QString name, std::optional<QString> phone,
                                     std::optional<QString> notes)
{
    // Taken before the first wait: this DAO may be replaced (an account switch) while the write runs.
    const std::shared_ptr<LocalQueryChanges> changes = m_database->changes();
    auto done = m_database->transaction([id = id.toStdString(), name = name.toStdString(), phone = utf8(phone),
                                 notes = utf8(notes)](SQLite::Database &c) {
        const std::int64_t now = nowMs();
        SQLite::Statement s(c, "UPDATE customers SET name = ?, phone = ?, notes = ?, updated_at = ?, "
                               "version = version + 1 WHERE id = ?");
        s.bind(1, name);
        bindTextOrNull(s, 2, phone);
        bindTextOrNull(s, 3, notes);
        s.bind(4, static_cast<std::int64_t>(now));
        s.bind(5, id);
        // exec returns the number of changed rows; zero means no customer row has this id.
        if (s.exec() == 0)
            throw StateError("Customer " + id + " not found");
        ordered_json payload;
        payload["id"] = id;
        payload["name"] = name;
        payload["phone"] = textOrNull(phone);
        payload["notes"] = textOrNull(notes);
        enqueueOutbox(c, id, "customer", "update", payload, now);
    });
    co_await done;
    changes->notify(ChangeScope::of(id));
}

QCoro::Task<> AppDao::softDeleteCustomer(QString id)
{
    // Taken before the first wait: this DAO may be replaced (an account switch) while the write runs.
    const std::shared_ptr<LocalQueryChanges> changes = m_database->changes();
    auto done = m_database->transaction([id = id.toStdString()](SQLite::Database &c) {
        const std::int64_t now = nowMs();
        // The balance is checked inside the same transaction as the delete, so both see one state;
        // any non-zero outstanding, positive or negative, blocks the delete.
        if (CustomerBalanceSummary::fromBalance(readBalance(c, QString::fromStdString(id))).outstanding != 0)
            throw StateError("Cannot delete a customer with an outstanding balance");
        SQLite::Statement s(c, "UPDATE customers SET deleted_at=?, updated_at=? WHERE id=?");
        s.bind(1, static_cast<std::int64_t>(now));
        s.bind(2, static_cast<std::int64_t>(now));
        s.bind(3, id);
        if (s.exec() == 0)
            throw StateError("Customer " + id + " not found");
        ordered_json payload;
        payload["id"] = id;
        enqueueOutbox(c, id, "customer", "delete", payload, now);
    });
    co_await done;
    changes->notify(ChangeScope::of(id));
}

void AppDao::validateInvoiceTerms(const NewInvoice &in)
{
    // Example: total 10000 with discount 1000 gives net 9000, so upfront must lie in 0..9000;
    // months must be 1..120 and the method one of the three listed.
    const std::int64_t net = in.totalMinor - in.discountMinor;
    const bool knownMethod = in.method == u"cash" || in.method == u"credit" || in.method == u"installments";
    if (!(in.totalMinor > 0 && in.discountMinor >= 0 && net > 0 && in.upfrontMinor >= 0 && in.upfrontMinor <= net
          && in.months >= 1 && in.months <= 120 && knownMethod))
        throw ArgumentError("Invalid invoice terms");
    if (!in.invoiceDate.isValid() || !in.firstDueDate.isValid())
        throw ArgumentError("Invalid invoice terms");
    // Only a typed amount stands without lines; otherwise the lines make the total, by the ledger's one rule, so
    // that every invoice written here passes the ledger document check.
    if (!(in.manualAmount && in.items.empty())) {
        std::vector<LineAmountInput> lines;
        for (const InvoiceLineInput &line : in.items) {
            // A missing quantity counts as 1, and a quantity below 1 is refused before the sum is
            // taken.
            if (line.quantity.value_or(1) < 1)
                throw ArgumentError("Invalid invoice terms");
            lines.push_back({line.quantity.value_or(1), line.unitPriceMinor, line.discountMinor.value_or(0)});
        }
        if (linesAmountMinor(lines) != in.totalMinor)
            throw ArgumentError("Invalid invoice terms");
    }

    // Cash must be paid in full upfront (net 9000 needs upfront 9000); installments must leave
    // something owing; the first due date may not fall before the start of the invoice's local
    // day. Credit has no schedule rule here.
    const bool cashNotPaid = in.method == u"cash" && in.upfrontMinor != net;
    const bool installmentsPaid = in.method == u"installments" && in.upfrontMinor == net;
    const bool dueBeforeInvoice = in.method == u"installments"
        && in.firstDueDate.toMSecsSinceEpoch() < base::LocalDay::startOf(in.invoiceDate).toMSecsSinceEpoch();
    if (cashNotPaid || installmentsPaid || dueBeforeInvoice)
        throw ArgumentError("Invalid payment schedule");
}

// Runs inside the caller's transaction, in this order: draft invoice, lines, terms, the create
// outbox row, posting, then the upfront payment. Posting must come after the draft insert because
// readPostable looks the invoice up as a draft.
std::string AppDao::insertInvoiceWithTerms(SQLite::Database &c, const NewInvoice &in, std::int64_t now,
                                           bool *recordedUpfront)
{
    const std::string invoiceId = newId();
    const std::string customerId = in.customerId.toStdString();
    const std::optional<std::string> notes = utf8(in.notes);
    const std::int64_t invoiceDate = in.invoiceDate.toMSecsSinceEpoch();
    const std::int64_t firstDue = in.firstDueDate.toMSecsSinceEpoch();

    // The draft invoice and its lines.
    {
        SQLite::Statement s(c, "INSERT INTO invoices (id, workspace_id, customer_id, status, total_minor, "
                               "discount_minor, notes, is_manual_amount, invoice_date, due_date, version, created_at, "
                               "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        s.bind(1, invoiceId);
        s.bind(2, kWorkspace);
        s.bind(3, customerId);
        s.bind(4, "draft");
        s.bind(5, static_cast<std::int64_t>(in.totalMinor));
        s.bind(6, static_cast<std::int64_t>(in.discountMinor));
        bindTextOrNull(s, 7, notes);
        s.bind(8, in.manualAmount ? 1 : 0);
        s.bind(9, static_cast<std::int64_t>(invoiceDate));
        s.bind(10, static_cast<std::int64_t>(firstDue));
        s.bind(11, 0);
        s.bind(12, static_cast<std::int64_t>(now));
        s.bind(13, static_cast<std::int64_t>(now));
        s.exec();
    }
    // The outbox lines leave out absent optional fields, while the table rows store the defaults 1
    // and 0 for them.
    ordered_json items = ordered_json::array();
    {
        SQLite::Statement s(c, "INSERT INTO invoice_items (id, invoice_id, product_id, description, quantity, "
                               "unit_price_minor, discount_minor, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        for (const InvoiceLineInput &line : in.items) {
            // The one prepared statement is reused for each line, so it is reset and its bindings
            // cleared before each bind.
            s.reset();
            s.clearBindings();
            s.bind(1, newId());
            s.bind(2, invoiceId);
            bindTextOrNull(s, 3, utf8(line.productId));
            s.bind(4, line.description.toStdString());
            s.bind(5, static_cast<std::int64_t>(line.quantity.value_or(1)));
            s.bind(6, static_cast<std::int64_t>(line.unitPriceMinor));
            s.bind(7, static_cast<std::int64_t>(line.discountMinor.value_or(0)));
            s.bind(8, static_cast<std::int64_t>(now));
            s.exec();

            ordered_json object;
            object["description"] = line.description.toStdString();
            if (line.quantity)
                object["quantity"] = *line.quantity;
            object["unit_price_minor"] = line.unitPriceMinor;
            if (line.discountMinor)
                object["discount_minor"] = *line.discountMinor;
            if (line.productId)
                object["product_id"] = line.productId->toStdString();
            items.push_back(std::move(object));
        }
    }

    {
        SQLite::Statement s(c, "INSERT INTO invoice_terms (invoice_id, workspace_id, customer_id, method, "
                               "upfront_minor, months, first_due_date) VALUES (?, ?, ?, ?, ?, ?, ?)");
        s.bind(1, invoiceId);
        s.bind(2, kWorkspace);
        s.bind(3, customerId);
        s.bind(4, in.method.toStdString());
        s.bind(5, static_cast<std::int64_t>(in.upfrontMinor));
        s.bind(6, in.months);
        s.bind(7, static_cast<std::int64_t>(firstDue));
        s.exec();
    }

    ordered_json payload;
    payload["id"] = invoiceId;
    payload["workspace_id"] = kWorkspace;
    payload["customer_id"] = customerId;
    payload["total_minor"] = in.totalMinor;
    payload["discount_minor"] = in.discountMinor;
    // Dates go to the outbox as local ISO text, while the tables hold epoch milliseconds.
    payload["invoice_date"] = isoLocal(invoiceDate);
    payload["notes"] = textOrNull(notes);
    payload["items"] = std::move(items);
    ordered_json terms;
    terms["method"] = in.method.toStdString();
    terms["upfront_minor"] = in.upfrontMinor;
    terms["months"] = in.months;
    terms["first_due_date"] = isoLocal(firstDue);
    payload["payment_terms"] = std::move(terms);
    // Queued before posting, so the create operation precedes the posting's update operation for
    // the same invoice.
    enqueueOutbox(c, invoiceId, "invoice", "create", payload, now);

    // Posting at once means an invoice written here is never left as a draft.
    postInvoiceIn(c, invoiceId, now);

    bool recorded = false;
    if (in.upfrontMinor > 0) {
        // The key "invoice-upfront:" plus the invoice id lets addPaymentIn skip a payment already
        // recorded for this invoice; the payment is dated on the invoice date, and true tells it
        // the transaction is already open.
        recorded = addPaymentIn(c, in.upfrontMinor, customerId, "invoice-upfront:" + invoiceId,
                                std::string(kUpfrontPaymentNotes) + invoiceId, invoiceDate, now, true);
    }
    // The out-flag is optional; a null pointer simply receives nothing.
    if (recordedUpfront)
        *recordedUpfront = recorded;
    return invoiceId;
}

QCoro::Task<QString> AppDao::createInvoiceWithTerms(NewInvoice invoice)
{
    // Taken before the first wait: this DAO may be replaced (an account switch) while the write runs.
    const std::shared_ptr<LocalQueryChanges> changes = m_database->changes();
    // Validation runs before any database work, so bad terms throw without opening a transaction.
    validateInvoiceTerms(invoice);
    bool recordedUpfront = false;
    // recordedUpfront lives in this coroutine's frame, which stays alive until done completes, so
    // capturing it by reference holds.
    auto done = m_database->transaction([invoice, &recordedUpfront](SQLite::Database &c) {
        return insertInvoiceWithTerms(c, invoice, nowMs(), &recordedUpfront);
    });
    const std::string id = co_await done;
    // The upfront payment announces itself as the nested write it is, then the invoice after its commit.
    const ChangeScope scope = ChangeScope::of(invoice.customerId);
    // With an upfront payment the customer's scope is announced twice: once for the nested payment
    // write, once for the invoice.
    if (recordedUpfront)
        changes->notify(scope);
    changes->notify(scope);
    co_return QString::fromStdString(id);
}

void AppDao::postInvoiceIn(SQLite::Database &c, const std::string &invoiceId, std::int64_t now)
{
    applyPost(c, readPostable(c, invoiceId), now);
}

QCoro::Task<> AppDao::postInvoice(QString invoiceId)
{
    // Taken before the first wait: this DAO may be replaced (an account switch) while the write runs.
    const std::shared_ptr<LocalQueryChanges> changes = m_database->changes();
    // The draft check runs in the same job as the transaction that posts, then a bare notify()
    // announces the change with no scope.
    auto done = m_database->run([id = invoiceId.toStdString()](SQLite::Database &c) {
        const PostableInvoice row = readPostable(c, id);
        auto post = [&](SQLite::Database &tx) { applyPost(tx, row, nowMs()); };
        AppDatabase::inTransaction(c, post);
    });
    co_await done;
    changes->notify();
}

// Returns false and writes nothing when a payment with this idempotency key exists; for example, a
// second call with the same key leaves the ledger as it was. The ledger entry negates the amount:
// a payment of 5000 writes -5000.
bool AppDao::addPaymentIn(SQLite::Database &c, std::int64_t amountMinor, const std::string &customerId,
                          const std::string &idempotencyKey, const std::optional<std::string> &notes,
                          std::int64_t paymentDateMs, std::int64_t now, bool inTransaction)
{
    {
        SQLite::Statement s(c, "SELECT id FROM payments WHERE idempotency_key = ? LIMIT 1");
        s.bind(1, idempotencyKey);
        if (s.executeStep())
            return false;
    }
    const std::string paymentId = newId();
    auto record = [&](SQLite::Database &tx) {
        SQLite::Statement s(tx, "INSERT INTO payments (id, workspace_id, customer_id, amount_minor, notes, "
                                "payment_date, idempotency_key, version, created_at, updated_at) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        s.bind(1, paymentId);
        s.bind(2, kWorkspace);
        s.bind(3, customerId);
        s.bind(4, static_cast<std::int64_t>(amountMinor));
        bindTextOrNull(s, 5, notes);
        s.bind(6, static_cast<std::int64_t>(paymentDateMs));
        s.bind(7, idempotencyKey);
        s.bind(8, 0);
        s.bind(9, static_cast<std::int64_t>(now));
        s.bind(10, static_cast<std::int64_t>(now));
        s.exec();
        insertLedgerEntry(tx, kWorkspace, customerId, paymentId, "payment_receipt", -amountMinor, notes,
                          paymentDateMs, now);
        ordered_json payload;
        payload["id"] = paymentId;
        payload["workspace_id"] = kWorkspace;
        payload["customer_id"] = customerId;
        payload["amount_minor"] = amountMinor;
        payload["idempotency_key"] = idempotencyKey;
        payload["notes"] = textOrNull(notes);
        enqueueOutbox(tx, paymentId, "payment", "create", payload, now);
    };
    // With inTransaction the caller's transaction is already open; otherwise the payment, its
    // ledger entry and its outbox row are wrapped in one transaction here.
    if (inTransaction)
        record(c);
    else
        AppDatabase::inTransaction(c, record);
    return true;
}

QCoro::Task<> AppDao::addPayment(std::int64_t amountMinor, QString customerId, QString idempotencyKey,
                                 std::optional<QString> notes, QDateTime paymentDate)
{
    // An invalid date has no instant to store; refused rather than written as some other day.
    if (!paymentDate.isValid())
        throw ArgumentError("Invalid payment date");
    // Taken before the first wait: this DAO may be replaced (an account switch) while the write runs.
    const std::shared_ptr<LocalQueryChanges> changes = m_database->changes();
    // The key is read and the payment written in one job, so a repeated request can never slip in between.
    auto done = m_database->run(
        [amountMinor, customerId = customerId.toStdString(), key = idempotencyKey.toStdString(),
         notes = utf8(notes), date = paymentDate.toMSecsSinceEpoch()](SQLite::Database &c) {
            return addPaymentIn(c, amountMinor, customerId, key, notes, date, nowMs(), false);
        });
    const bool recorded = co_await done;
    // A duplicate key records nothing and so sends no notice.
    if (recorded)
        changes->notify(ChangeScope::of(customerId));
}

void AppDao::markOutboxAcknowledgedIn(SQLite::Database &c, const QStringList &operationIds)
{
    if (operationIds.isEmpty())
        return;
    // One placeholder per id: three ids build "IN (?,?,?)". An empty list returns before any SQL
    // is built.
    std::string sql = "UPDATE sync_outbox SET status = 'acknowledged' WHERE operation_id IN (";
    for (qsizetype i = 0; i < operationIds.size(); ++i)
        sql += i == 0 ? "?" : ",?";
    sql += ")";
    SQLite::Statement s(c, sql);
    for (qsizetype i = 0; i < operationIds.size(); ++i)
        s.bind(static_cast<int>(i + 1), operationIds[i].toStdString());
    s.exec();
}

QCoro::Task<> AppDao::markOutboxAcknowledged(QStringList operationIds)
{
    // An empty list skips the database job entirely.
    if (operationIds.isEmpty())
        co_return;
    auto done = m_database->run([ids = std::move(operationIds)](SQLite::Database &c) { markOutboxAcknowledgedIn(c, ids); });
    co_await done;
}

void AppDao::updateSyncStateIn(SQLite::Database &c, const SyncStateUpdate &update, std::int64_t now)
{
    // An upsert on workspace_id: COALESCE keeps the stored cursor and success time when the update
    // gives null for them, whereas last_error is always replaced, so an update with no error
    // clears a stored one.
    SQLite::Statement s(c, "INSERT INTO sync_state (workspace_id, last_cursor, last_success_at, last_error, updated_at) "
                           "VALUES (?, ?, ?, ?, ?) ON CONFLICT(workspace_id) DO UPDATE SET "
                           "last_cursor = COALESCE(excluded.last_cursor, sync_state.last_cursor), "
                           "last_success_at = COALESCE(excluded.last_success_at, sync_state.last_success_at), "
                           "last_error = excluded.last_error, updated_at = excluded.updated_at");
    s.bind(1, kWorkspace);
    bindTextOrNull(s, 2, utf8(update.lastCursor));
    if (update.lastSuccessAt)
        s.bind(3, static_cast<std::int64_t>(*update.lastSuccessAt));
    else
        s.bind(3);
    bindTextOrNull(s, 4, utf8(update.lastError));
    s.bind(5, static_cast<std::int64_t>(now));
    s.exec();
}

QCoro::Task<> AppDao::updateSyncState(SyncStateUpdate update)
{
    // Neither sync state nor outbox acknowledgement sends a change notice.
    auto done = m_database->run([update = std::move(update)](SQLite::Database &c) { updateSyncStateIn(c, update, nowMs()); });
    co_await done;
}

} // namespace marqen::ledger
