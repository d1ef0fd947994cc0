// The read side of AppDao: every query the screens and services watch.
#include "core/ledger/appdao.h"
#include "core/ledger/corrections.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <qcoro/qcorofuture.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <cstring>
#include <stdexcept>

namespace marqen::ledger {

namespace {

// Column access by name, resolved once per statement.
class Reader
{
public:
    // Keeps only a reference to the statement, so a Reader must not outlive it. Every accessor
    // asks the statement for the named column on the current row, which means reads are valid only
    // after executeStep() has returned true.
    explicit Reader(SQLite::Statement &s) : m_s(s) {}

    // A linear scan over the result's column names, compared exactly and case-sensitively. It is
    // true only when the statement's select list has a column with that exact name.
    [[nodiscard]] bool has(const char *name) const
    {
        for (int i = 0; i < m_s.getColumnCount(); ++i)
            if (std::strcmp(m_s.getColumnName(i), name) == 0)
                return true;
        return false;
    }
    // Raw access with no null check, for a caller that wants to inspect the column's own type or
    // null state.
    [[nodiscard]] SQLite::Column column(const char *name) const { return m_s.getColumn(name); }

    // Decodes UTF-8 using the byte count from getBytes, so the length is exact. A null value
    // throws through required rather than yielding an empty string.
    [[nodiscard]] QString text(const char *name) const
    {
        const SQLite::Column c = required(name);
        return QString::fromUtf8(c.getText(), c.getBytes());
    }
    // Only SQL NULL maps to nullopt. A stored empty string stays an empty QString.
    [[nodiscard]] std::optional<QString> optText(const char *name) const
    {
        const SQLite::Column c = m_s.getColumn(name);
        if (c.isNull())
            return std::nullopt;
        return QString::fromUtf8(c.getText(), c.getBytes());
    }
    // Fails the whole read through required when the value is null. No zero is substituted.
    [[nodiscard]] std::int64_t integer(const char *name) const { return required(name).getInt64(); }
    // Null becomes nullopt. The mappers use value_or(0) on the columns for which a missing value
    // is allowed.
    [[nodiscard]] std::optional<std::int64_t> optInteger(const char *name) const
    {
        const SQLite::Column c = m_s.getColumn(name);
        if (c.isNull())
            return std::nullopt;
        return c.getInt64();
    }

private:
    // Throws, for example, "Column name is null". This exception is what fails a watched run when
    // a required column is null.
    [[nodiscard]] SQLite::Column required(const char *name) const
    {
        SQLite::Column c = m_s.getColumn(name);
        if (c.isNull())
            throw std::runtime_error(std::string("Column ") + name + " is null");
        return c;
    }

    // A reference, not a copy: the statement is owned by the caller's stack frame.
    SQLite::Statement &m_s;
};

// Aggregate initialisation that depends on the model's member order: id, name, phone, notes,
// created_at. Reordering CustomerModel would silently misplace these values.
CustomerModel mapCustomer(const Reader &r)
{
    return {r.text("id"), r.text("name"), r.optText("phone"), r.optText("notes"), r.integer("created_at")};
}

// withCustomerName is true only for the list query, which joins customers and selects
// customer_name. watchInvoice selects i.* alone and passes false, so its customerName keeps the
// model's default.
InvoiceModel mapInvoice(const Reader &r, bool withCustomerName)
{
    InvoiceModel m;
    m.id = r.text("id");
    m.customerId = r.text("customer_id");
    if (withCustomerName)
        m.customerName = r.optText("customer_name");
    m.invoiceNumber = r.optText("invoice_number");
    m.status = r.text("status");
    m.totalMinor = r.integer("total_minor");
    m.discountMinor = r.integer("discount_minor");
    m.notes = r.optText("notes");
    // The flag is stored as an integer, and any non-zero value reads as true.
    m.manualAmount = r.integer("is_manual_amount") != 0;
    m.invoiceDateMs = r.integer("invoice_date");
    m.dueDateMs = r.optInteger("due_date");
    // returned_minor comes from kReturnedColumn, which already coalesces to 0. The value_or also
    // covers a statement that leaves it null.
    m.returnedMinor = r.optInteger("returned_minor").value_or(0);
    m.createdAtMs = r.optInteger("created_at").value_or(0);
    return m;
}

// customer_name comes from a LEFT JOIN and is null when the payment's customer row is missing.
// That is why it is read as optional.
PaymentModel mapPayment(const Reader &r)
{
    PaymentModel m;
    m.id = r.text("id");
    m.customerId = r.text("customer_id");
    m.customerName = r.optText("customer_name");
    m.amountMinor = r.integer("amount_minor");
    m.notes = r.optText("notes");
    m.paymentDateMs = r.integer("payment_date");
    m.createdAtMs = r.optInteger("created_at").value_or(0);
    return m;
}

// Reads the five columns named by the balance queries below. Those queries must keep these
// aliases.
CustomerBalance mapBalance(const Reader &r)
{
    return {r.text("customer_id"), r.integer("invoiced"), r.integer("discounts"), r.integer("payments"),
            r.integer("adjustments")};
}

// Wraps the lowered text in % for a substring match against LOWER(column). For example, "Ali"
// becomes "%ali%".
std::string likeLower(const QString &search)
{
    return "%" + search.toLower().toStdString() + "%";
}

// What has been returned of invoice `i` so far: its refund entries, found by the range of their source ids (the
// invoice id and the return mark come first), which the ledger's source index serves.
const std::string kReturnedColumn =
    "(SELECT COALESCE(SUM(l.amount_minor), 0) FROM ledger_entries l WHERE l.workspace_id = i.workspace_id "
    "AND l.source_id > i.id || '/return/' AND l.source_id < i.id || '/return0' AND l.event_type = 'refund') "
    "AS returned_minor";

// A voided invoice was never a sale: its charge leaves "invoiced" and is netted against the corrections that cancel
// it (its reversal, its returns), so the adjustments show only what corrects beyond the void. The balance is the
// same sum of entries either way.
std::string balanceColumns(const std::string &voidedCharge)
{
    // SQL CASE takes the first WHEN that matches. The voided test therefore comes before the
    // invoice_charge test in "invoiced", so a voided charge adds 0 there. In "adjustments", a
    // voided charge skips the IN branch and reaches the negated branch. ABS makes discounts and
    // payments positive whatever sign they are stored with. COALESCE gives 0 rather than NULL when
    // a customer has no entry of a kind.
    return "COALESCE(SUM(CASE WHEN " + voidedCharge + " THEN 0 WHEN event_type = 'invoice_charge' THEN amount_minor "
           "END), 0) AS invoiced, "
           "COALESCE(SUM(CASE WHEN event_type = 'discount' THEN ABS(amount_minor) END), 0) AS discounts, "
           "COALESCE(SUM(CASE WHEN event_type = 'payment_receipt' THEN ABS(amount_minor) END), 0) AS payments, "
           "COALESCE(SUM(CASE WHEN event_type IN ('refund', 'adjustment', 'reversal') THEN amount_minor "
           "WHEN " + voidedCharge + " THEN -amount_minor END), 0) AS adjustments ";
}
// An uncorrelated IN list: SQLite can build the set of voided invoice ids once and test each
// charge's source_id against it.
const std::string kVoidedCharge =
    "event_type = 'invoice_charge' AND source_id IN (SELECT id FROM invoices WHERE status = 'voided')";
// Must stay below kVoidedCharge. Namespace-scope objects in one file are initialised in order, so
// moving this line above would read a string that has not yet been constructed.
const std::string kBalanceColumns = balanceColumns(kVoidedCharge);

// A set of ids bound as one JSON array value: any number of ids, and none of them ever part of the statement.
const std::string kIdList = "(SELECT value FROM json_each(?))";

// QSet order is unspecified, so the array's order varies, which IN does not care about. An empty
// set gives "[]": json_each yields no rows, the IN matches nothing, and the read returns no rows.
// QJsonDocument escapes each id, so any id stays a single array element.
std::string idListJson(const QSet<QString> &ids)
{
    QJsonArray array;
    for (const QString &id : ids)
        array.append(id);
    return QJsonDocument(array).toJson(QJsonDocument::Compact).toStdString();
}

// With only == nullptr the read covers the whole workspace. Otherwise the id list becomes the
// second parameter. Rows are sorted newest invoice date first, then newest created_at, then id, so
// ties have a fixed order. The LEFT JOIN keeps an invoice whose customer row is gone, with a null
// name.
std::vector<InvoiceModel> readInvoices(SQLite::Database &c, const QSet<QString> *only)
{
    SQLite::Statement s(c, "SELECT i.*, c.name AS customer_name, " + kReturnedColumn + " FROM invoices i "
                           "LEFT JOIN customers c ON c.id = i.customer_id "
                           "WHERE i.workspace_id = ? AND i.deleted_at IS NULL "
                           + (only ? "AND i.customer_id IN " + kIdList + " " : std::string())
                           + "ORDER BY i.invoice_date DESC, i.created_at DESC, i.id");
    s.bind(1, kWorkspace);
    if (only)
        s.bind(2, idListJson(*only));
    std::vector<InvoiceModel> out;
    const Reader r(s);
    while (s.executeStep())
        out.push_back(mapInvoice(r, true));
    return out;
}

// An empty search counts as no search. Parameter positions shift with the filters, hence the
// running index. With a search and a customer set, the list is the fourth parameter; with a
// customer set alone, it is the second.
std::vector<PaymentModel> readPayments(SQLite::Database &c, const std::optional<QString> &search,
                                       const QSet<QString> *only)
{
    const bool searching = search && !search->isEmpty();
    SQLite::Statement s(c, std::string("SELECT p.*, c.name AS customer_name FROM payments p "
                                       "LEFT JOIN customers c ON c.id = p.customer_id "
                                       "WHERE p.workspace_id = ? AND p.deleted_at IS NULL ")
                               + (searching ? "AND (LOWER(c.name) LIKE ? OR LOWER(p.notes) LIKE ?) " : "")
                               + (only ? "AND p.customer_id IN " + kIdList + " " : std::string())
                               + "ORDER BY p.payment_date DESC, p.created_at DESC, p.id");
    int bind = 1;
    s.bind(bind++, kWorkspace);
    if (searching) {
        // The same pattern is bound twice, once for LOWER(c.name) and once for LOWER(p.notes). A
        // payment matches on either.
        s.bind(bind++, likeLower(*search));
        s.bind(bind++, likeLower(*search));
    }
    if (only)
        s.bind(bind, idListJson(*only));
    std::vector<PaymentModel> out;
    const Reader r(s);
    while (s.executeStep())
        out.push_back(mapPayment(r));
    return out;
}

// What the returns and reversals of the customers' invoices give back beyond their charges (corrections.h): it
// counts nothing, so it leaves the adjustments. Per customer; `filter` narrows the entries read.
std::string creditExcess(const std::string &filter)
{
    // The innermost select trims a "<invoice>/return/..." source id back to the invoice id and
    // leaves any other source id whole. It then groups refund and reversal entries per customer
    // and invoice. credits sums their positive amounts; charged sums that invoice's charges for
    // the same customer. Example: a charge of 500 and credits of 300 and 400 give 700 - 500 = 200
    // of excess. Credits with no charge (charged NULL) are dropped. `filter` is spliced into a
    // WHERE clause, so it must start with "AND" or be empty.
    return "SELECT customer_id, SUM(MAX(0, credits - MAX(charged, 0))) AS excess FROM ("
           "SELECT r.customer_id, SUM(MAX(r.amount_minor, 0)) AS credits, "
           "(SELECT SUM(c.amount_minor) FROM ledger_entries c WHERE c.workspace_id = r.workspace_id "
           "AND c.source_id = r.invoice_id AND c.event_type = 'invoice_charge' AND c.customer_id = r.customer_id) "
           "AS charged FROM (SELECT workspace_id, customer_id, amount_minor, CASE WHEN instr(source_id, '/return/') > 0 "
           "THEN substr(source_id, 1, instr(source_id, '/return/') - 1) ELSE source_id END AS invoice_id "
           "FROM ledger_entries WHERE event_type IN ('refund', 'reversal') "
           + filter + ") r GROUP BY r.workspace_id, r.customer_id, r.invoice_id) WHERE charged IS NOT NULL "
           "GROUP BY customer_id";
}

// Turns a one-shot read into the stream's Run. The read happens when Run is invoked with the
// connection, and Run returns a callback that hands the result to onData.
template <typename T>
std::unique_ptr<LocalQueryStream> watchWith(const std::shared_ptr<AppDatabase> &database,
                                            std::function<T(SQLite::Database &)> read, std::function<void(T)> onData,
                                            LocalQueryStream::OnError onError)
{
    LocalQueryStream::Run run = [read = std::move(read), onData = std::move(onData)](SQLite::Database &c) {
        // std::function needs a copyable callable, so the result is shared rather than copied. The
        // callback moves the value out, so each returned callback delivers its value once.
        auto value = std::make_shared<T>(read(c));
        return std::function<void()>([onData, value] { onData(std::move(*value)); });
    };
    return std::make_unique<LocalQueryStream>(database, std::move(run), std::move(onError));
}

} // namespace

// Only live rows of the workspace, sorted by name and then id. The search matches the name
// case-insensitively, but matches the phone against the raw text. For example, "055" becomes
// "%055%".
std::vector<CustomerModel> AppDao::readCustomers(SQLite::Database &c, const std::optional<QString> &search)
{
    const bool searching = search && !search->isEmpty();
    SQLite::Statement s(c, std::string("SELECT * FROM customers ")
                               + (searching ? "WHERE workspace_id = ? AND deleted_at IS NULL AND (LOWER(name) LIKE ? "
                                              "OR phone LIKE ?) ORDER BY name, id"
                                            : "WHERE workspace_id = ? AND deleted_at IS NULL ORDER BY name, id"));
    s.bind(1, kWorkspace);
    if (searching) {
        s.bind(2, likeLower(*search));
        s.bind(3, "%" + search->toStdString() + "%");
    }
    std::vector<CustomerModel> out;
    const Reader r(s);
    while (s.executeStep())
        out.push_back(mapCustomer(r));
    return out;
}

std::vector<InvoiceModel> AppDao::readAllInvoices(SQLite::Database &c)
{
    return readInvoices(c, nullptr);
}

std::vector<InvoiceModel> AppDao::readInvoicesOf(SQLite::Database &c, const QSet<QString> &customerIds)
{
    return readInvoices(c, &customerIds);
}

std::vector<PaymentModel> AppDao::readAllPayments(SQLite::Database &c, const std::optional<QString> &search)
{
    return readPayments(c, search, nullptr);
}

std::vector<PaymentModel> AppDao::readPaymentsOf(SQLite::Database &c, const QSet<QString> &customerIds)
{
    // The per-customer read never applies a text search.
    return readPayments(c, std::nullopt, &customerIds);
}

// Has no deleted_at filter, so every terms row of the workspace is returned.
SqlRows AppDao::readInvoiceTerms(SQLite::Database &c)
{
    SQLite::Statement s(c, "SELECT * FROM invoice_terms WHERE workspace_id = ?");
    s.bind(1, kWorkspace);
    return collectRows(s);
}

// The numbered parameter ?1 appears twice but is bound once. A row is kept only when both its
// invoice's customer and its own customer_id are in the set.
SqlRows AppDao::readInvoiceTermsOf(SQLite::Database &c, const QSet<QString> &customerIds)
{
    // Found through their invoices: terms have no index by customer.
    SQLite::Statement s(c, "SELECT * FROM invoice_terms WHERE invoice_id IN (SELECT id FROM invoices WHERE customer_id "
                           "IN (SELECT value FROM json_each(?1))) AND customer_id IN (SELECT value FROM json_each(?1)) "
                           "AND workspace_id = ?2");
    s.bind(1, idListJson(customerIds));
    s.bind(2, kWorkspace);
    return collectRows(s);
}

// kIdList uses a plain ?, which becomes parameter 2 after the workspace's ?.
std::vector<CustomerModel> AppDao::readCustomersOf(SQLite::Database &c, const QSet<QString> &customerIds)
{
    // "+workspace_id" keeps the planner on the primary key rather than the workspace's index.
    SQLite::Statement s(c, "SELECT * FROM customers WHERE +workspace_id = ? AND deleted_at IS NULL AND id IN " + kIdList
                               + " ORDER BY name, id");
    s.bind(1, kWorkspace);
    s.bind(2, idListJson(customerIds));
    std::vector<CustomerModel> out;
    const Reader r(s);
    while (s.executeStep())
        out.push_back(mapCustomer(r));
    return out;
}

// Built on the first call and reused after that. Unlike readBalance, a customer with no ledger
// entries produces no row here, because GROUP BY over zero rows yields nothing.
std::vector<CustomerBalance> AppDao::readBalancesOf(SQLite::Database &c, const QSet<QString> &customerIds)
{
    // A charge's invoice is looked up by its key rather than by listing every voided invoice of the table.
    static const std::string columns = balanceColumns(
        "event_type = 'invoice_charge' AND EXISTS (SELECT 1 FROM invoices v WHERE v.id = ledger_entries.source_id "
        "AND v.status = 'voided')");
    // The credit excess is subtracted from adjustments. The LEFT JOIN with COALESCE keeps
    // adjustments unchanged for a customer with no excess.
    SQLite::Statement s(c, "SELECT b.customer_id, b.invoiced, b.discounts, b.payments, "
                           "b.adjustments - COALESCE(x.excess, 0) AS adjustments FROM (SELECT customer_id, " + columns
                               + "FROM ledger_entries WHERE customer_id IN (SELECT value FROM json_each(?1)) "
                                 "GROUP BY customer_id) b LEFT JOIN ("
                               + creditExcess("AND customer_id IN (SELECT value FROM json_each(?1))")
                               + ") x ON x.customer_id = b.customer_id");
    s.bind(1, idListJson(customerIds));
    std::vector<CustomerBalance> out;
    const Reader r(s);
    while (s.executeStep())
        out.push_back(mapBalance(r));
    return out;
}

// The three plain ? placeholders all take the same id. The first one puts the id into the single
// result row itself, so a customer with no entries still comes back as one row, with that id and
// all totals zero.
CustomerBalance AppDao::readBalance(SQLite::Database &c, const QString &customerId)
{
    SQLite::Statement s(c, "SELECT b.customer_id, b.invoiced, b.discounts, b.payments, "
                           "b.adjustments - COALESCE(x.excess, 0) AS adjustments FROM (SELECT ? AS customer_id, "
                               + kBalanceColumns + "FROM ledger_entries WHERE customer_id = ?) b LEFT JOIN ("
                               + creditExcess("AND customer_id = ?") + ") x ON x.customer_id = b.customer_id");
    s.bind(1, customerId.toStdString());
    s.bind(2, customerId.toStdString());
    s.bind(3, customerId.toStdString());
    s.executeStep(); // an aggregate without GROUP BY always gives one row
    return mapBalance(Reader(s));
}

// One row per customer_id present in ledger_entries. The excess query runs unfiltered over all
// refund and reversal entries.
std::vector<CustomerBalance> AppDao::readAllBalances(SQLite::Database &c)
{
    SQLite::Statement s(c, "SELECT b.customer_id, b.invoiced, b.discounts, b.payments, "
                           "b.adjustments - COALESCE(x.excess, 0) AS adjustments FROM (SELECT customer_id, "
                               + kBalanceColumns + "FROM ledger_entries GROUP BY customer_id) b LEFT JOIN ("
                               + creditExcess("") + ") x ON x.customer_id = b.customer_id");
    std::vector<CustomerBalance> out;
    const Reader r(s);
    while (s.executeStep())
        out.push_back(mapBalance(r));
    return out;
}

// Ordered by occurrence and then id. The LEFT JOIN leaves display_reference null for entries whose
// source_id is not an invoice id, such as return entries whose ids carry "/return/". The
// corrections pass then runs over this full ordered list of the customer's entries.
std::vector<LedgerEntryRow> AppDao::readCustomerLedger(SQLite::Database &c, const QString &customerId)
{
    SQLite::Statement s(c, "SELECT l.*, i.invoice_number AS display_reference FROM ledger_entries l "
                           "LEFT JOIN invoices i ON i.id=l.source_id AND i.workspace_id=l.workspace_id "
                           "WHERE l.workspace_id = ? AND l.customer_id = ? ORDER BY l.occurred_at, l.id");
    s.bind(1, kWorkspace);
    s.bind(2, customerId.toStdString());
    std::vector<LedgerEntryRow> out;
    const Reader r(s);
    while (s.executeStep()) {
        out.push_back({r.optText("display_reference"), r.text("id"), r.text("source_id"), r.text("event_type"),
                       r.integer("amount_minor"), r.integer("occurred_at"), r.text("customer_id"), r.optText("notes"),
                       r.integer("created_at")});
    }
    corrections::countInvoiceCredits(out, corrections::chargesIn(out));
    return out;
}

// Item order is by created_at alone, so items with equal timestamps come in whatever order SQLite
// yields. Quantity and discount are read as required, so a null in either fails the read.
std::vector<InvoiceItemModel> AppDao::readInvoiceItems(SQLite::Database &c, const QString &invoiceId)
{
    SQLite::Statement s(c, "SELECT * FROM invoice_items WHERE invoice_id = ? ORDER BY created_at");
    s.bind(1, invoiceId.toStdString());
    std::vector<InvoiceItemModel> out;
    const Reader r(s);
    while (s.executeStep()) {
        out.push_back({r.text("description"), r.integer("quantity"), r.integer("unit_price_minor"),
                       r.integer("discount_minor")});
    }
    return out;
}

// The search is captured by value, so every rerun after a change notice applies the same filter.
std::unique_ptr<LocalQueryStream> AppDao::watchCustomers(std::optional<QString> search,
                                                         Deliver<std::vector<CustomerModel>> onData,
                                                         OnError onError) const
{
    return watchWith<std::vector<CustomerModel>>(
        m_database, [search](SQLite::Database &c) { return readCustomers(c, search); }, std::move(onData),
        std::move(onError));
}

// The id is converted once, outside the rerun path. A missing or archived customer delivers
// nullopt rather than failing.
std::unique_ptr<LocalQueryStream> AppDao::watchCustomer(QString id, Deliver<std::optional<CustomerModel>> onData,
                                                        OnError onError) const
{
    return watchWith<std::optional<CustomerModel>>(
        m_database,
        [id = id.toStdString()](SQLite::Database &c) -> std::optional<CustomerModel> {
            SQLite::Statement s(c, "SELECT * FROM customers WHERE id = ? AND deleted_at IS NULL LIMIT 1");
            s.bind(1, id);
            if (!s.executeStep())
                return std::nullopt;
            return mapCustomer(Reader(s));
        },
        std::move(onData), std::move(onError));
}

// A pointer to a static member function converts directly to the std::function that watchWith
// expects.
std::unique_ptr<LocalQueryStream> AppDao::watchAllInvoices(Deliver<std::vector<InvoiceModel>> onData,
                                                           OnError onError) const
{
    return watchWith<std::vector<InvoiceModel>>(m_database, &AppDao::readAllInvoices, std::move(onData),
                                                std::move(onError));
}

// This query has no deleted_at filter and no customer join. An archived invoice is therefore still
// delivered, with customerName left at its default.
std::unique_ptr<LocalQueryStream> AppDao::watchInvoice(QString id, Deliver<std::optional<InvoiceModel>> onData,
                                                       OnError onError) const
{
    return watchWith<std::optional<InvoiceModel>>(
        m_database,
        [id = id.toStdString()](SQLite::Database &c) -> std::optional<InvoiceModel> {
            SQLite::Statement s(c, "SELECT i.*, " + kReturnedColumn + " FROM invoices i WHERE i.id = ? LIMIT 1");
            s.bind(1, id);
            if (!s.executeStep())
                return std::nullopt;
            return mapInvoice(Reader(s), false);
        },
        std::move(onData), std::move(onError));
}

// A one-shot read on the connection; it is not watched and is not rerun on change.
QCoro::Task<std::vector<InvoiceItemModel>> AppDao::getInvoiceItems(QString invoiceId) const
{
    auto done = m_database->run([invoiceId](SQLite::Database &c) { return readInvoiceItems(c, invoiceId); });
    co_return co_await done;
}

// LIMIT 1 stops at the first stored row with this key.
QCoro::Task<std::optional<QString>> AppDao::paymentIdForKey(QString idempotencyKey) const
{
    auto done = m_database->run([key = idempotencyKey.toStdString()](SQLite::Database &c) -> std::optional<QString> {
        SQLite::Statement s(c, "SELECT id FROM payments WHERE idempotency_key = ? LIMIT 1");
        s.bind(1, key);
        if (!s.executeStep())
            return std::nullopt;
        return QString::fromStdString(s.getColumn(0).getString());
    });
    co_return co_await done;
}

std::unique_ptr<LocalQueryStream> AppDao::watchInvoiceTerms(Deliver<SqlRows> onData, OnError onError) const
{
    return watchWith<SqlRows>(m_database, &AppDao::readInvoiceTerms, std::move(onData), std::move(onError));
}

std::unique_ptr<LocalQueryStream> AppDao::watchAllPayments(std::optional<QString> search,
                                                           Deliver<std::vector<PaymentModel>> onData,
                                                           OnError onError) const
{
    // Like watchCustomers, this captures the search so every rerun repeats it.
    return watchWith<std::vector<PaymentModel>>(
        m_database, [search](SQLite::Database &c) { return readAllPayments(c, search); }, std::move(onData),
        std::move(onError));
}

std::unique_ptr<LocalQueryStream> AppDao::watchBalance(QString customerId, Deliver<CustomerBalance> onData,
                                                       OnError onError) const
{
    // Each run delivers exactly one balance, because readBalance always returns a row.
    return watchWith<CustomerBalance>(
        m_database, [customerId](SQLite::Database &c) { return readBalance(c, customerId); }, std::move(onData),
        std::move(onError));
}

std::unique_ptr<LocalQueryStream> AppDao::watchAllBalances(Deliver<std::vector<CustomerBalance>> onData,
                                                           OnError onError) const
{
    return watchWith<std::vector<CustomerBalance>>(m_database, &AppDao::readAllBalances, std::move(onData),
                                                   std::move(onError));
}

std::unique_ptr<LocalQueryStream> AppDao::watchWorkspaceStats(Deliver<WorkspaceStats> onData, OnError onError) const
{
    // Five scalar subqueries in one row share ?1, so one bind serves them all. Field order in
    // WorkspaceStats must match the column order: counts of live customers, invoices and payments,
    // then charges outside voided invoices, then payment receipts as absolute values.
    return watchWith<WorkspaceStats>(
        m_database,
        [](SQLite::Database &c) {
            SQLite::Statement s(
                c, "SELECT "
                   "(SELECT COUNT(*) FROM customers WHERE workspace_id = ?1 AND deleted_at IS NULL), "
                   "(SELECT COUNT(*) FROM invoices WHERE workspace_id = ?1 AND deleted_at IS NULL), "
                   "(SELECT COUNT(*) FROM payments WHERE workspace_id = ?1 AND deleted_at IS NULL), "
                   "(SELECT COALESCE(SUM(amount_minor), 0) FROM ledger_entries WHERE workspace_id = ?1 "
                   "AND event_type = 'invoice_charge' AND source_id NOT IN "
                   "(SELECT id FROM invoices WHERE status = 'voided')), "
                   "(SELECT COALESCE(SUM(ABS(amount_minor)), 0) FROM ledger_entries WHERE workspace_id = ?1 "
                   "AND event_type = 'payment_receipt')");
            s.bind(1, kWorkspace);
            // A SELECT with no FROM always yields exactly one row, so this step needs no check.
            s.executeStep();
            return WorkspaceStats{s.getColumn(0).getInt64(), s.getColumn(1).getInt64(), s.getColumn(2).getInt64(),
                                  s.getColumn(3).getInt64(), s.getColumn(4).getInt64()};
        },
        std::move(onData), std::move(onError));
}

std::unique_ptr<LocalQueryStream> AppDao::watchCustomerLedger(QString customerId,
                                                              Deliver<std::vector<LedgerEntryRow>> onData,
                                                              OnError onError) const
{
    return watchWith<std::vector<LedgerEntryRow>>(
        m_database, [customerId](SQLite::Database &c) { return readCustomerLedger(c, customerId); },
        std::move(onData), std::move(onError));
}

std::unique_ptr<LocalQueryStream> AppDao::watchPendingOutboxCount(Deliver<std::int64_t> onData, OnError onError) const
{
    return watchWith<std::int64_t>(
        m_database,
        [](SQLite::Database &c) -> std::int64_t {
            // Counts rows in either the 'pending' or the 'sending' state. COUNT always returns one
            // row, so the 0 fallback only covers a failed step.
            SQLite::Statement s(c, "SELECT COUNT(*) FROM sync_outbox WHERE workspace_id = ? "
                                   "AND status IN ('pending', 'sending')");
            s.bind(1, kWorkspace);
            return s.executeStep() ? s.getColumn(0).getInt64() : 0;
        },
        std::move(onData), std::move(onError));
}

} // namespace marqen::ledger
