#include "features/accounts/accountdata.h"

#include "core/ledger/appdao.h"
#include "features/accounts/dueallocation.h"

#include <QFutureWatcher>
#include <QLoggingCategory>
#include <QThreadPool>

#include <algorithm>
#include <exception>
#include <functional>
#include <utility>

namespace marqen::accounts {

namespace {
Q_LOGGING_CATEGORY(lcAccountData, "marqen.accounts")
} // namespace

// One refresh as read from the ledger: the rows of the customers in `scope` (all rows when it is everything). A list
// whose read failed is absent and keeps what was shown; its error is in `error`.
struct AccountPart
{
    ledger::ChangeScope scope;
    std::optional<std::vector<ledger::CustomerModel>> customers;
    std::optional<std::vector<ledger::InvoiceModel>> invoices;
    std::optional<std::vector<ledger::PaymentModel>> payments;
    std::optional<std::vector<InvoiceTerms>> terms;
    std::optional<std::vector<ledger::CustomerBalance>> balances;
    // The dues of every live customer of the part; absent when a list they come from could not be read.
    std::optional<QHash<QString, std::vector<ScheduledDue>>> dues;
    QString error;
};

namespace {

// SQLite compares text as UTF-8 bytes, which is code point order; QString compares UTF-16 units, which puts the
// characters beyond U+FFFF (surrogates) before U+E000–U+FFFF. The lists are ordered the way the ledger orders them.
int compareAsStored(const QString &a, const QString &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a.at(i).unicode();
        char16_t y = b.at(i).unicode();
        if (x == y)
            continue;
        if (x >= 0xD800 && y >= 0xD800) {
            x = static_cast<char16_t>(x >= 0xE000 ? x - 0x800 : x + 0x2000);
            y = static_cast<char16_t>(y >= 0xE000 ? y - 0x800 : y + 0x2000);
        }
        return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// ORDER BY name, id
bool customerBefore(const ledger::CustomerModel &a, const ledger::CustomerModel &b)
{
    const int byName = compareAsStored(a.name, b.name);
    return byName != 0 ? byName < 0 : compareAsStored(a.id, b.id) < 0;
}

// ORDER BY date DESC, created_at DESC, id
template <typename Row>
bool newestFirst(std::int64_t dateA, const Row &a, std::int64_t dateB, const Row &b)
{
    if (dateA != dateB)
        return dateA > dateB;
    if (a.createdAtMs != b.createdAtMs)
        return a.createdAtMs > b.createdAtMs;
    return compareAsStored(a.id, b.id) < 0;
}

bool invoiceBefore(const ledger::InvoiceModel &a, const ledger::InvoiceModel &b)
{
    return newestFirst(a.invoiceDateMs, a, b.invoiceDateMs, b);
}

bool paymentBefore(const ledger::PaymentModel &a, const ledger::PaymentModel &b)
{
    return newestFirst(a.paymentDateMs, a, b.paymentDateMs, b);
}

// Lets a large value go on a worker thread: hundreds of thousands of rows are not freed between two frames.
template <typename T>
void releaseOnWorker(T value)
{
    auto held = std::make_shared<T>(std::move(value));
    QThreadPool::globalInstance()->start([held = std::move(held)]() mutable { held.reset(); });
}

// Field by field: a row read again equals the one shown when nothing of it changed.
bool same(const ledger::CustomerModel &a, const ledger::CustomerModel &b)
{
    return a.id == b.id && a.name == b.name && a.phone == b.phone && a.notes == b.notes && a.createdAtMs == b.createdAtMs;
}

bool same(const ledger::InvoiceModel &a, const ledger::InvoiceModel &b)
{
    return a.id == b.id && a.customerId == b.customerId && a.customerName == b.customerName
        && a.invoiceNumber == b.invoiceNumber && a.status == b.status && a.totalMinor == b.totalMinor
        && a.discountMinor == b.discountMinor && a.notes == b.notes && a.manualAmount == b.manualAmount
        && a.invoiceDateMs == b.invoiceDateMs && a.dueDateMs == b.dueDateMs && a.returnedMinor == b.returnedMinor
        && a.createdAtMs == b.createdAtMs;
}

bool same(const ledger::PaymentModel &a, const ledger::PaymentModel &b)
{
    return a.id == b.id && a.customerId == b.customerId && a.customerName == b.customerName
        && a.amountMinor == b.amountMinor && a.notes == b.notes && a.paymentDateMs == b.paymentDateMs
        && a.createdAtMs == b.createdAtMs;
}

// Replaces the rows of the customers in `scope` by `fresh` (ordered by `before`), keeping the list's order. A write
// mostly adds a row or two to rows that stay as they were: rows equal to their fresh copy stay where they are, and
// only the others are removed or inserted, each at its place.
template <typename Row, typename CustomerOf, typename Before>
void patch(std::vector<Row> &rows, std::vector<Row> fresh, const ledger::ChangeScope &scope, CustomerOf customerOf,
           Before before)
{
    if (scope.everything) {
        releaseOnWorker(std::exchange(rows, std::move(fresh)));
        return;
    }
    const auto inScope = [&](const Row &row) {
        return scope.customers.size() == 1 ? customerOf(row) == *scope.customers.cbegin()
                                           : scope.customers.contains(customerOf(row));
    };
    QHash<QString, std::size_t> freshById;
    freshById.reserve(static_cast<qsizetype>(fresh.size()));
    for (std::size_t i = 0; i < fresh.size(); ++i)
        freshById.insert(fresh[i].id, i);
    std::vector<bool> unchanged(fresh.size(), false);
    bool removing = false;
    for (const Row &row : rows) {
        if (!inScope(row))
            continue;
        const auto found = freshById.constFind(row.id);
        if (found != freshById.cend() && same(fresh[*found], row))
            unchanged[*found] = true;
        else
            removing = true;
    }
    if (removing) {
        std::erase_if(rows, [&](const Row &row) {
            if (!inScope(row))
                return false;
            const auto found = freshById.constFind(row.id);
            return found == freshById.cend() || !same(fresh[*found], row);
        });
    }
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        if (unchanged[i])
            continue;
        rows.insert(std::upper_bound(rows.begin(), rows.end(), fresh[i], before), std::move(fresh[i]));
    }
}

std::shared_ptr<AccountPart> readPart(SQLite::Database &c, const ledger::ChangeScope &scope)
{
    auto shared = std::make_shared<AccountPart>();
    AccountPart &part = *shared;
    part.scope = scope;
    const auto attempt = [&part](auto read) {
        try {
            return std::optional(read());
        } catch (const std::exception &e) {
            if (part.error.isEmpty())
                part.error = QString::fromUtf8(e.what());
            return decltype(std::optional(read()))();
        }
    };
    using Dao = ledger::AppDao;
    const QSet<QString> &ids = scope.customers;
    if (scope.everything) {
        part.customers = attempt([&] { return Dao::readCustomers(c, std::nullopt); });
        part.invoices = attempt([&] { return Dao::readAllInvoices(c); });
        part.payments = attempt([&] { return Dao::readAllPayments(c, std::nullopt); });
        part.terms = attempt([&] { return InvoiceTerms::fromRows(Dao::readInvoiceTerms(c)); });
        part.balances = attempt([&] { return Dao::readAllBalances(c); });
    } else {
        part.customers = attempt([&] { return Dao::readCustomersOf(c, ids); });
        part.invoices = attempt([&] { return Dao::readInvoicesOf(c, ids); });
        part.payments = attempt([&] { return Dao::readPaymentsOf(c, ids); });
        part.terms = attempt([&] { return InvoiceTerms::fromRows(Dao::readInvoiceTermsOf(c, ids)); });
        part.balances = attempt([&] { return Dao::readBalancesOf(c, ids); });
    }
    return shared;
}

// Allocates the dues of every live customer of the part, each from that customer's own rows only.
void allocateDues(AccountPart &part)
{
    if (!part.customers || !part.invoices || !part.terms || !part.balances)
        return;
    QHash<QString, std::vector<const ledger::InvoiceModel *>> invoicesOf;
    for (const ledger::CustomerModel &c : *part.customers)
        invoicesOf.insert(c.id, {});
    for (const ledger::InvoiceModel &invoice : *part.invoices) {
        const auto slot = invoicesOf.find(invoice.customerId);
        if (slot != invoicesOf.end())
            slot->push_back(&invoice);
    }
    // Invoice ids are unique in the table, so one index serves every customer; a later entry wins.
    QHash<QString, const InvoiceTerms *> termsOf;
    termsOf.reserve(static_cast<qsizetype>(part.terms->size()));
    for (const InvoiceTerms &t : *part.terms)
        termsOf.insert(t.invoiceId, &t);
    QHash<QString, std::int64_t> outstandingOf;
    for (const ledger::CustomerBalance &b : *part.balances)
        outstandingOf.insert(b.customerId, ledger::CustomerBalanceSummary::fromBalance(b).outstanding);

    QHash<QString, std::vector<ScheduledDue>> dues;
    dues.reserve(invoicesOf.size());
    LocalDays days;
    for (const ledger::CustomerModel &customer : *part.customers) {
        const QString &id = customer.id;
        const TermsLookup lookup = [&](const ledger::InvoiceModel &invoice) -> const InvoiceTerms * {
            const InvoiceTerms *t = termsOf.value(invoice.id, nullptr);
            return t && t->customerId == id ? t : nullptr;
        };
        std::vector<ScheduledDue> mine;
        try {
            appendCustomerDues(mine, invoicesOf.value(id), outstandingOf.value(id, 0), lookup, days, true);
        } catch (const std::exception &e) {
            // Only terms the database refuses can get here; the customer's other figures still show.
            qCWarning(lcAccountData) << "Installment dues of customer" << id << "not computed:" << e.what();
            mine.clear();
        }
        dues.insert(id, std::move(mine));
    }
    part.dues = std::move(dues);
}

} // namespace

AccountData::AccountData(ledger::DatabaseService &database, QObject *parent)
    : QObject(parent)
{
    try {
        m_database = database.dao().database();
    } catch (const std::exception &e) {
        // No database to read from: the page shows the error instead of waiting for ever.
        fail(QString::fromUtf8(e.what()));
        return;
    }
    m_listening = true;
    connect(m_database->changes().get(), &ledger::LocalQueryChanges::changedIn, this,
            [this](const ledger::ChangeScope &scope) { schedule(scope); });
    schedule(ledger::ChangeScope::all());
}

AccountData::~AccountData()
{
    dispose();
}

void AccountData::schedule(const ledger::ChangeScope &scope)
{
    if (!m_listening || scope.isEmpty())
        return;
    if (m_pending)
        m_pending->merge(scope);
    else
        m_pending = scope;
    pump();
}

void AccountData::pump()
{
    if (m_running || !m_pending)
        return;
    const ledger::ChangeScope scope = std::move(*m_pending);
    m_pending.reset();
    m_running = true;

    using Part = std::shared_ptr<AccountPart>;
    QFuture<Part> read = m_database->run([scope](SQLite::Database &c) { return readPart(c, scope); });
    // The allocation runs on a worker thread, so the connection is free for the next write meanwhile.
    QFuture<Part> done = read.then(QtFuture::Launch::Async, [](Part part) {
        allocateDues(*part);
        return part;
    });
    // The watcher is a child of this object: if it goes away first, nothing is delivered.
    auto *watcher = new QFutureWatcher<Part>(this);
    m_inFlight = watcher;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        m_running = false;
        const QPointer<AccountData> self(this);
        try {
            const Part part = watcher->future().result();
            apply(*part);
        } catch (const std::exception &e) {
            fail(QString::fromUtf8(e.what()));
            emit changed();
        }
        // A listener of changed() may have closed the page and this with it.
        if (self)
            pump();
    });
    watcher->setFuture(done);
}

void AccountData::apply(AccountPart &part)
{
    const ledger::ChangeScope &scope = part.scope;
    if (part.customers)
        patch(m_customers, std::move(*part.customers), scope, [](const auto &row) -> const QString & { return row.id; },
              customerBefore);
    if (part.invoices)
        patch(m_invoices, std::move(*part.invoices), scope,
              [](const auto &row) -> const QString & { return row.customerId; }, invoiceBefore);
    if (part.payments)
        patch(m_payments, std::move(*part.payments), scope,
              [](const auto &row) -> const QString & { return row.customerId; }, paymentBefore);
    if (part.terms) {
        // Terms have no order of their own; they are looked up by invoice.
        if (scope.everything) {
            releaseOnWorker(std::exchange(m_terms, std::move(*part.terms)));
        } else {
            std::erase_if(m_terms, [&](const InvoiceTerms &t) { return scope.customers.contains(t.customerId); });
            std::move(part.terms->begin(), part.terms->end(), std::back_inserter(m_terms));
        }
    }

    // Balances and dues are kept for listed customers only.
    const auto listed = [this](const QString &id) {
        return std::any_of(m_customers.begin(), m_customers.end(),
                           [&](const ledger::CustomerModel &c) { return c.id == id; });
    };
    if (part.balances) {
        QHash<QString, ledger::CustomerBalanceSummary> fresh;
        for (const ledger::CustomerBalance &b : *part.balances)
            fresh.insert(b.customerId, ledger::CustomerBalanceSummary::fromBalance(b));
        if (scope.everything) {
            m_balances.clear();
            m_balances.reserve(static_cast<qsizetype>(m_customers.size()));
            for (const ledger::CustomerModel &c : m_customers)
                m_balances.insert(c.id, fresh.value(c.id));
        } else {
            for (const QString &id : scope.customers) {
                if (listed(id))
                    m_balances.insert(id, fresh.value(id));
                else
                    m_balances.remove(id);
            }
        }
    }
    if (part.dues) {
        if (scope.everything) {
            releaseOnWorker(std::exchange(m_duesOf, std::move(*part.dues)));
        } else {
            for (const QString &id : scope.customers) {
                const auto found = part.dues->find(id);
                if (found != part.dues->end())
                    m_duesOf.insert(id, std::move(*found));
                else
                    m_duesOf.remove(id);
            }
        }
    }
    if (m_allDues) {
        releaseOnWorker(std::move(*m_allDues));
        m_allDues.reset();
    }
    m_lastScope = scope;

    if (!part.error.isEmpty())
        fail(part.error);
    if (scope.everything)
        setLoading(false);
    emit changed();
}

const std::vector<ScheduledDue> &AccountData::dues() const
{
    if (!m_allDues) {
        std::vector<ScheduledDue> all;
        for (const ledger::CustomerModel &c : m_customers) {
            const auto found = m_duesOf.constFind(c.id);
            if (found != m_duesOf.cend())
                all.insert(all.end(), found->begin(), found->end());
        }
        m_allDues = std::move(all);
    }
    return *m_allDues;
}

const std::vector<ScheduledDue> &AccountData::duesOf(const QString &customerId) const
{
    static const std::vector<ScheduledDue> none;
    const auto found = m_duesOf.constFind(customerId);
    return found == m_duesOf.cend() ? none : *found;
}

void AccountData::fail(const QString &message)
{
    qCWarning(lcAccountData) << "account data read failed:" << message;
    const bool first = m_error.isEmpty();
    m_error = kLoadError;
    setLoading(false);
    if (first)
        emit errorChanged();
}

void AccountData::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

void AccountData::dispose()
{
    if (m_database)
        disconnect(m_database->changes().get(), nullptr, this, nullptr);
    m_listening = false;
    m_pending.reset();
    // A refresh under way is dropped with its watcher; its read and allocation finish on their own threads.
    delete m_inFlight.data();
    m_running = false;
}

} // namespace marqen::accounts
