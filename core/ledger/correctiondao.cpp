/*
 * Writes and reads the ledger's corrections: voids, returns, balance adjustments and opening
 * balances, each stored as a new ledger entry. Every write checks its inputs before the
 * transaction, reads and checks the invoice or customer inside it, then inserts the entry with
 * insertEntry, which pairs it with an outbox row, and notifies the customer's change scope only
 * after the transaction completes. The readers fetch correction rows in ledger order, then pass
 * them through countInvoiceCredits. That function caps the returns and reversals of each invoice
 * at that invoice's summed charge, so duplicated credits from different devices never give back
 * more than was charged.
 */
#include "core/ledger/correctiondao.h"

#include "core/ledger/appdao.h"
#include "core/ledger/corrections.h"
#include "core/ledger/lineamount.h"
#include "core/ledger/sqlhelpers.h"
#include "core/base/errors.h"
#include "core/base/ids.h"

#include <QUuid>

#include <algorithm>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <qcoro/qcorofuture.h>

namespace marqen::ledger {

using nlohmann::ordered_json;
namespace cx = corrections;

namespace {

// One ledger entry before insertion; amountMinor is already in stored sign, and occurredAt is in
// milliseconds since the epoch.
struct Entry
{
    std::string customerId;
    std::string sourceId;
    const char *eventType = cx::kAdjustment;
    std::int64_t amountMinor = 0;
    std::optional<std::string> notes;
    std::int64_t occurredAt = 0;
};

// An invoice's reversal has the id its invoice gives it: two devices voiding the same invoice write the same row,
// which the sync then keeps once.
std::string reversalIdOf(const std::string &invoiceId)
{
    static const QUuid kReversals(QStringLiteral("3b0f6a52-7c1e-4d0a-9f53-2e8c41d7a6b9"));
    // A version 5 UUID is name-based: the same fixed namespace and invoice id always give the same
    // text, here without braces.
    return QUuid::createUuidV5(kReversals, QString::fromStdString(invoiceId))
        .toString(QUuid::WithoutBraces)
        .toStdString();
}

// One ledger entry and its outbox row, inside the caller's transaction; `id` empty: a new random one.
void insertEntry(SQLite::Database &c, const Entry &e, std::int64_t now, std::string id = {})
{
    // `id` is taken by value so it can be filled in here; only voids pass a fixed id.
    if (id.empty())
        id = newId();
    SQLite::Statement s(c, "INSERT INTO ledger_entries (id, workspace_id, customer_id, source_id, event_type, "
                           "amount_minor, notes, occurred_at, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    s.bind(1, id);
    s.bind(2, kWorkspace);
    s.bind(3, e.customerId);
    s.bind(4, e.sourceId);
    s.bind(5, e.eventType);
    s.bind(6, static_cast<std::int64_t>(e.amountMinor));
    bindTextOrNull(s, 7, e.notes);
    s.bind(8, static_cast<std::int64_t>(e.occurredAt));
    s.bind(9, static_cast<std::int64_t>(now));
    s.exec();

    // The outbox payload mirrors the row except created_at, and it sends occurred_at as local ISO
    // text instead of milliseconds.
    ordered_json payload;
    payload["id"] = id;
    payload["workspace_id"] = kWorkspace;
    payload["customer_id"] = e.customerId;
    payload["source_id"] = e.sourceId;
    payload["event_type"] = e.eventType;
    payload["amount_minor"] = e.amountMinor;
    payload["notes"] = textOrNull(e.notes);
    payload["occurred_at"] = isoLocal(e.occurredAt);
    AppDao::enqueueOutbox(c, id, "ledger_entry", "create", payload, now);
}

std::string requiredReason(const QString &reason)
{
    // Only the trimmed text is stored, so a reason made only of spaces counts as missing.
    const QString trimmed = reason.trimmed();
    if (trimmed.isEmpty())
        throw ArgumentError("A reason is required");
    return trimmed.toStdString();
}

std::int64_t requiredDate(const QDateTime &at)
{
    if (!at.isValid())
        throw ArgumentError("Invalid correction date");
    return at.toMSecsSinceEpoch();
}

struct PostedInvoice
{
    std::string customerId;
    std::int64_t netMinor = 0;
    std::int64_t invoiceDate = 0;
    std::int64_t returnedMinor = 0;
};

// The live posted invoice with what has been returned of it so far.
PostedInvoice readPosted(SQLite::Database &c, const std::string &invoiceId)
{
    SQLite::Statement s(c, "SELECT customer_id, status, total_minor, discount_minor, invoice_date FROM invoices "
                           "WHERE id = ? AND workspace_id = ? AND deleted_at IS NULL LIMIT 1");
    s.bind(1, invoiceId);
    s.bind(2, kWorkspace);
    if (!s.executeStep())
        throw StateError("Invoice " + invoiceId + " not found");
    if (s.getColumn("status").getString() != "posted")
        throw StateError("Invoice is not posted");
    PostedInvoice row;
    row.customerId = s.getColumn("customer_id").getString();
    // What the invoice charges after its discount; for example, a total of 1200 with a discount of
    // 200 gives 1000.
    row.netMinor = s.getColumn("total_minor").getInt64() - s.getColumn("discount_minor").getInt64();
    row.invoiceDate = s.getColumn("invoice_date").getInt64();

    const QString prefix = QString::fromStdString(invoiceId) + cx::kReturnMark;
    SQLite::Statement r(c, "SELECT COALESCE(SUM(amount_minor), 0) FROM ledger_entries WHERE workspace_id = ? "
                           "AND source_id > ? AND source_id < ? AND event_type = 'refund'");
    r.bind(1, kWorkspace);
    r.bind(2, prefix.toStdString());
    // Together with the > bound above, this selects every source id that starts with the prefix.
    // For invoice "A", the range is "A/return/" to "A/return0", because '0' is the character right
    // after '/', so any "A/return/<id>" sorts between them.
    r.bind(3, (prefix.chopped(1) + QLatin1Char('0')).toStdString());
    r.executeStep();
    row.returnedMinor = r.getColumn(0).getInt64();
    return row;
}

void requireLiveCustomer(SQLite::Database &c, const std::string &customerId)
{
    SQLite::Statement s(c, "SELECT 1 FROM customers WHERE id = ? AND workspace_id = ? AND deleted_at IS NULL");
    s.bind(1, customerId);
    s.bind(2, kWorkspace);
    if (!s.executeStep())
        throw StateError("Customer " + customerId + " not found");
}

} // namespace

CorrectionDao::CorrectionDao(std::shared_ptr<AppDatabase> database)
    : m_database(std::move(database))
{
}

void CorrectionDao::insertOpeningBalanceIn(SQLite::Database &c, const std::string &customerId,
                                           const OpeningBalance &opening, std::int64_t now)
{
    if (opening.amountMinor == 0)
        return;
    // Both signs are accepted, debt or credit, up to the same bound a line amount has.
    if (opening.amountMinor > kMaxLineAmountMinor || opening.amountMinor < -kMaxLineAmountMinor)
        throw ArgumentError("Invalid correction amount");
    // The customer id is also the source id, which makes this entry the customer's opening
    // balance. The amount is negated, so a brought-in debt of 500 is stored as -500. The date is
    // validated while the entry is built, before anything is inserted.
    insertEntry(c,
                {customerId, customerId, cx::kAdjustment, cx::storedAmount(opening.amountMinor), std::nullopt,
                 requiredDate(opening.asOf)},
                now);
}

QCoro::Task<> CorrectionDao::voidInvoice(QString invoiceId, QString reason, QDateTime at)
{
    // Reason and date are checked before the transaction, so bad input never reaches the database.
    const std::string notes = requiredReason(reason);
    const std::int64_t occurredAt = requiredDate(at);
    // Taken before the first wait: the database may be replaced (an account switch) while the write runs.
    const std::shared_ptr<LocalQueryChanges> changes = m_database->changes();
    auto done = m_database->transaction([id = invoiceId.toStdString(), notes, occurredAt](SQLite::Database &c) {
        const std::int64_t now = nowMs();
        const PostedInvoice invoice = readPosted(c, id);
        // Reading the invoice inside the transaction means a second void of the same invoice fails
        // with "Invoice is not posted" and writes nothing.
        if (occurredAt < invoice.invoiceDate)
            throw ArgumentError("Invalid correction date");
        // The workspace was already checked by readPosted, so only the id is needed here.
        SQLite::Statement update(c, "UPDATE invoices SET status = 'voided', updated_at = ?, version = version + 1 "
                                    "WHERE id = ?");
        update.bind(1, static_cast<std::int64_t>(now));
        update.bind(2, id);
        update.exec();
        ordered_json payload;
        payload["id"] = id;
        payload["status"] = "voided";
        AppDao::enqueueOutbox(c, id, "invoice", "update", payload, now);
        // What the invoice still charges: returns already gave the rest back.
        insertEntry(c,
                    {invoice.customerId, id, cx::kReversal, invoice.netMinor - invoice.returnedMinor, notes, occurredAt},
                    now, reversalIdOf(id));
        // The customer comes out of the transaction so the change notice is sent only after it has
        // committed.
        return invoice.customerId;
    });
    const std::string customer = co_await done;
    // If the transaction throws, the co_await rethrows, and no notice is sent.
    changes->notify(ChangeScope::of(QString::fromStdString(customer)));
}

QCoro::Task<QString> CorrectionDao::recordReturn(QString invoiceId, std::int64_t amountMinor, QString reason,
                                                 QDateTime at)
{
    const std::string notes = requiredReason(reason);
    const std::int64_t occurredAt = requiredDate(at);
    // Returns are positive credits only; the stored amount is the amount given back, not negated.
    if (amountMinor <= 0 || amountMinor > kMaxLineAmountMinor)
        throw ArgumentError("Invalid correction amount");
    const std::shared_ptr<LocalQueryChanges> changes = m_database->changes();
    // Built before the transaction so it can be returned to the caller; each return gets a fresh
    // id after the mark, so one invoice can take any number of returns.
    const QString sourceId = cx::returnSourceId(invoiceId, QString::fromStdString(newId()));
    auto done = m_database->transaction([id = invoiceId.toStdString(), source = sourceId.toStdString(), amountMinor,
                                         notes, occurredAt](SQLite::Database &c) {
        const PostedInvoice invoice = readPosted(c, id);
        if (occurredAt < invoice.invoiceDate)
            throw ArgumentError("Invalid correction date");
        // The cap is what remains unreturned. With net 1000 and 300 already returned, 700 is
        // accepted and 800 is refused.
        if (amountMinor > invoice.netMinor - invoice.returnedMinor)
            throw ArgumentError("Return exceeds what the invoice still holds");
        insertEntry(c, {invoice.customerId, source, cx::kRefund, amountMinor, notes, occurredAt}, nowMs());
        return invoice.customerId;
    });
    const std::string customer = co_await done;
    changes->notify(ChangeScope::of(QString::fromStdString(customer)));
    co_return sourceId;
}

QCoro::Task<QString> CorrectionDao::adjustBalance(QString customerId, std::int64_t changeMinor, QString reason,
                                                  QDateTime at)
{
    const std::string notes = requiredReason(reason);
    const std::int64_t occurredAt = requiredDate(at);
    // A zero change would be an entry that moves nothing, so it is refused, unlike the opening
    // balance, which just skips it.
    if (changeMinor == 0 || changeMinor > kMaxLineAmountMinor || changeMinor < -kMaxLineAmountMinor)
        throw ArgumentError("Invalid correction amount");
    const std::shared_ptr<LocalQueryChanges> changes = m_database->changes();
    // This is the source id, not the entry id; insertEntry draws a separate random id for the row.
    const std::string sourceId = newId();
    auto done = m_database->transaction([customer = customerId.toStdString(), sourceId, changeMinor, notes,
                                         occurredAt](SQLite::Database &c) {
        requireLiveCustomer(c, customer);
        // storedAmount negates, so a change of +200 (owes more) is stored as -200.
        insertEntry(c, {customer, sourceId, cx::kAdjustment, cx::storedAmount(changeMinor), notes, occurredAt}, nowMs());
    });
    co_await done;
    changes->notify(ChangeScope::of(customerId));
    // The notice uses the caller's customer id, which requireLiveCustomer has already matched to a
    // live row.
    co_return QString::fromStdString(sourceId);
}

namespace {

std::vector<LedgerEntryRow> collectEntries(SQLite::Statement &s)
{
    std::vector<LedgerEntryRow> out;
    while (s.executeStep()) {
        LedgerEntryRow row;
        row.id = QString::fromStdString(s.getColumn("id").getString());
        row.sourceId = QString::fromStdString(s.getColumn("source_id").getString());
        row.eventType = QString::fromStdString(s.getColumn("event_type").getString());
        row.amountMinor = s.getColumn("amount_minor").getInt64();
        row.occurredAtMs = s.getColumn("occurred_at").getInt64();
        row.customerId = QString::fromStdString(s.getColumn("customer_id").getString());
        // A NULL note leaves the row's notes unset instead of holding empty text.
        if (!s.getColumn("notes").isNull())
            row.notes = QString::fromStdString(s.getColumn("notes").getString());
        row.createdAtMs = s.getColumn("created_at").getInt64();
        out.push_back(std::move(row));
    }
    return out;
}

// The charges of the ledger, or of one invoice.
cx::InvoiceCharges readCharges(SQLite::Database &c, const std::optional<QString> &invoiceId)
{
    // Charges are summed per customer and invoice, since an invoice's source id is the invoice id.
    // The optional filter adds a second placeholder, bound only when it is present.
    SQLite::Statement s(c, std::string("SELECT customer_id, source_id, SUM(amount_minor) AS charged FROM ledger_entries "
                                       "WHERE workspace_id = ? AND event_type = 'invoice_charge' ")
                               + (invoiceId ? "AND source_id = ? " : "") + "GROUP BY customer_id, source_id");
    s.bind(1, kWorkspace);
    if (invoiceId)
        s.bind(2, invoiceId->toStdString());
    cx::InvoiceCharges out;
    while (s.executeStep())
        out.emplace(std::pair(QString::fromStdString(s.getColumn(0).getString()),
                              QString::fromStdString(s.getColumn(1).getString())),
                    s.getColumn(2).getInt64());
    return out;
}

} // namespace

cx::InvoiceCharges cx::chargesIn(const std::vector<LedgerEntryRow> &rows)
{
    InvoiceCharges out;
    for (const LedgerEntryRow &row : rows)
        if (row.eventType == u"invoice_charge")
            out[{row.customerId, row.sourceId}] += row.amountMinor;
    return out;
}

void cx::countInvoiceCredits(std::vector<LedgerEntryRow> &rows, const InvoiceCharges &charges)
{
    // Only positive returns and reversals are clipped; negative ones and every other type keep
    // their stored amounts.
    std::vector<LedgerEntryRow *> credits;
    for (LedgerEntryRow &row : rows)
        if (isInvoiceCredit(row.eventType) && row.amountMinor > 0)
            credits.push_back(&row);
    // The clipping order is time, then entry id, independent of the rows' order in the vector.
    // Every device therefore clips the same entries. The vector itself is never reordered; only
    // the amounts change through these pointers.
    std::stable_sort(credits.begin(), credits.end(), [](const LedgerEntryRow *a, const LedgerEntryRow *b) {
        return a->occurredAtMs != b->occurredAtMs ? a->occurredAtMs < b->occurredAtMs : a->id < b->id;
    });
    std::map<std::pair<QString, QString>, std::int64_t> left;
    for (LedgerEntryRow *row : credits) {
        const std::pair<QString, QString> key(row->customerId, invoiceOfSource(row->sourceId));
        auto room = left.find(key);
        if (room == left.end()) {
            const auto charge = charges.find(key);
            if (charge == charges.end())
                continue; // not an invoice's: counts as stored
            // An invoice's remaining room starts at its charge, with a negative charge treated as
            // zero.
            room = left.emplace(key, std::max<std::int64_t>(charge->second, 0)).first;
        }
        // Example: a charge of 1000, a return of 300 at t1 and a reversal of 1000 at t2 count 300
        // and 700. With the reversal first, it counts 1000 and the return counts 0.
        row->amountMinor = std::min(row->amountMinor, room->second);
        room->second -= row->amountMinor;
    }
}

namespace {

std::vector<LedgerEntryRow> countedCorrections(SQLite::Database &c, SQLite::Statement &s,
                                               const std::optional<QString> &invoiceId)
{
    // Charges are read on the same connection, so the clipping matches the rows just read.
    std::vector<LedgerEntryRow> rows = collectEntries(s);
    cx::countInvoiceCredits(rows, readCharges(c, invoiceId));
    return rows;
}

} // namespace

std::vector<LedgerEntryRow> CorrectionDao::readInvoiceCorrections(SQLite::Database &c, const QString &invoiceId)
{
    // Reversals are matched by the invoice id itself; returns are matched by the
    // "<invoice>/return/" prefix range, as in readPosted.
    const QString prefix = invoiceId + cx::kReturnMark;
    // Two corrections written in the same millisecond keep the order they were recorded in (rowid), not their ids'.
    SQLite::Statement s(c, "SELECT * FROM ledger_entries WHERE workspace_id = ? AND ((source_id = ? AND "
                           "event_type = 'reversal') OR (source_id > ? AND source_id < ? AND event_type = 'refund')) "
                           "ORDER BY occurred_at, created_at, rowid");
    s.bind(1, kWorkspace);
    s.bind(2, invoiceId.toStdString());
    s.bind(3, prefix.toStdString());
    s.bind(4, (prefix.chopped(1) + QLatin1Char('0')).toStdString());
    return countedCorrections(c, s, invoiceId);
}

std::vector<LedgerEntryRow> CorrectionDao::readAllCorrections(SQLite::Database &c)
{
    // Adjustments are included, but countInvoiceCredits leaves them as stored; only refunds and
    // reversals are capped, against every invoice's charge.
    SQLite::Statement s(c, "SELECT * FROM ledger_entries WHERE workspace_id = ? AND event_type IN "
                           "('adjustment', 'reversal', 'refund') ORDER BY occurred_at, created_at, rowid");
    s.bind(1, kWorkspace);
    return countedCorrections(c, s, std::nullopt);
}

std::unique_ptr<LocalQueryStream>
CorrectionDao::watchInvoiceCorrections(QString invoiceId, std::function<void(std::vector<LedgerEntryRow>)> onData,
                                       LocalQueryStream::OnError onError) const
{
    LocalQueryStream::Run run = [invoiceId, onData = std::move(onData)](SQLite::Database &c) {
        // The rows are held in a shared_ptr because std::function needs a copyable callable;
        // delivery then moves the vector out to onData.
        auto rows = std::make_shared<std::vector<LedgerEntryRow>>(readInvoiceCorrections(c, invoiceId));
        return std::function<void()>([onData, rows] { onData(std::move(*rows)); });
    };
    return std::make_unique<LocalQueryStream>(m_database, std::move(run), std::move(onError));
}

} // namespace marqen::ledger
