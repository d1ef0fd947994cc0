#include "features/accounts/accountdata.h"

#include "features/accounts/accountqueries.h"
#include "features/accounts/dueallocation.h"

#include <QLoggingCategory>

#include <exception>

namespace marqen::accounts {

namespace {
Q_LOGGING_CATEGORY(lcAccountData, "marqen.accounts")
}

AccountData::AccountData(ledger::DatabaseService &database, BalanceSource source, QObject *parent)
    : QObject(parent)
    , m_database(database)
    , m_source(source)
{
    listen();
}

AccountData::~AccountData()
{
    dispose();
}

void AccountData::listen()
{
    const auto onError = [this](const QString &message) { fail(message); };
    try {
        const AccountQueries queries(m_database);

        m_termsStream = queries.watchTerms(
            [this](std::vector<InvoiceTerms> terms) {
                m_terms = std::move(terms);
                arrived(TermsArrived);
                emit changed();
            },
            onError);
        m_customersStream = queries.watchCustomers(
            std::nullopt, [this](std::vector<ledger::CustomerModel> list) { onCustomers(std::move(list)); }, onError);
        m_invoicesStream = queries.watchInvoices(
            [this](std::vector<ledger::InvoiceModel> list) {
                m_invoices = std::move(list);
                arrived(InvoicesArrived);
                emit changed();
            },
            onError);
        m_paymentsStream = queries.watchPayments(
            std::nullopt,
            [this](std::vector<ledger::PaymentModel> list) {
                m_payments = std::move(list);
                arrived(PaymentsArrived);
                emit changed();
            },
            onError);
        if (m_source == BalanceSource::OneQuery) {
            m_allBalancesStream = queries.watchAllBalances(
                [this](std::map<QString, ledger::CustomerBalanceSummary> all) { onAllBalances(std::move(all)); },
                onError);
        }
    } catch (const std::exception &e) {
        // No database to read from: the page shows the error instead of waiting for ever.
        dispose();
        fail(QString::fromUtf8(e.what()));
    }
}

void AccountData::onCustomers(std::vector<ledger::CustomerModel> customers)
{
    m_customers = std::move(customers);
    if (m_source == BalanceSource::PerCustomer)
        syncBalanceStreams();
    else
        rebuildBalances();
    arrived(CustomersArrived);
    emit changed();
}

void AccountData::arrived(Arrived list)
{
    m_arrived |= list;
    if (m_arrived == (TermsArrived | CustomersArrived | InvoicesArrived | PaymentsArrived))
        setLoading(false);
}

void AccountData::syncBalanceStreams()
{
    QSet<QString> listed;
    listed.reserve(static_cast<qsizetype>(m_customers.size()));
    for (const ledger::CustomerModel &c : m_customers)
        listed.insert(c.id);
    for (auto it = m_balanceStreams.begin(); it != m_balanceStreams.end();) {
        if (listed.contains(it->first)) {
            ++it;
            continue;
        }
        m_balances.remove(it->first);
        it = m_balanceStreams.erase(it);
    }
    try {
        const AccountQueries queries(m_database);
        for (const ledger::CustomerModel &c : m_customers) {
            if (m_balanceStreams.contains(c.id))
                continue;
            m_balanceStreams.emplace(c.id, queries.watchBalance(
                                               c.id,
                                               [this, id = c.id](ledger::CustomerBalanceSummary summary) {
                                                   m_balances.insert(id, summary);
                                                   emit changed();
                                               },
                                               [this](const QString &message) { fail(message); }));
        }
    } catch (const std::exception &e) {
        fail(QString::fromUtf8(e.what()));
    }
}

void AccountData::onAllBalances(std::map<QString, ledger::CustomerBalanceSummary> balances)
{
    m_allBalances = std::move(balances);
    m_coveredCustomers.clear();
    m_coveredCustomers.reserve(static_cast<qsizetype>(m_customers.size()));
    for (const ledger::CustomerModel &c : m_customers)
        m_coveredCustomers.insert(c.id);
    rebuildBalances();
    emit changed();
}

void AccountData::rebuildBalances()
{
    m_balances.clear();
    m_balances.reserve(static_cast<qsizetype>(m_customers.size()));
    for (const ledger::CustomerModel &c : m_customers) {
        if (!m_coveredCustomers.contains(c.id))
            continue;
        const auto found = m_allBalances.find(c.id);
        m_balances.insert(c.id, found == m_allBalances.end() ? ledger::CustomerBalanceSummary{} : found->second);
    }
}

void AccountData::fail(const QString &message)
{
    qCWarning(lcAccountData) << "account data query failed:" << message;
    const bool first = m_error.isEmpty();
    m_error = kLoadError;
    setLoading(false);
    if (first)
        emit errorChanged();
    emit changed();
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
    m_termsStream.reset();
    m_customersStream.reset();
    m_invoicesStream.reset();
    m_paymentsStream.reset();
    m_allBalancesStream.reset();
    m_balanceStreams.clear();
}

std::vector<ScheduledDue> AccountData::dues() const
{
    QHash<QString, std::size_t> slotOf;
    slotOf.reserve(static_cast<qsizetype>(m_customers.size()));
    for (std::size_t i = 0; i < m_customers.size(); ++i)
        slotOf.insert(m_customers[i].id, i); // ids are unique; a repeated one would keep the last slot
    std::vector<std::vector<const ledger::InvoiceModel *>> invoicesOf(m_customers.size());
    for (const ledger::InvoiceModel &invoice : m_invoices) {
        const auto slot = slotOf.constFind(invoice.customerId);
        if (slot != slotOf.cend())
            invoicesOf[*slot].push_back(&invoice);
    }
    // Invoice ids are unique in the table, so one index serves every customer; a later entry wins.
    QHash<QString, const InvoiceTerms *> termsOf;
    termsOf.reserve(static_cast<qsizetype>(m_terms.size()));
    for (const InvoiceTerms &t : m_terms)
        termsOf.insert(t.invoiceId, &t);

    std::vector<ScheduledDue> out;
    LocalDays days;
    const QString *customerId = nullptr;
    const TermsLookup lookup = [&](const ledger::InvoiceModel &invoice) -> const InvoiceTerms * {
        const InvoiceTerms *t = termsOf.value(invoice.id, nullptr);
        return t && t->customerId == *customerId ? t : nullptr;
    };
    for (std::size_t i = 0; i < m_customers.size(); ++i) {
        customerId = &m_customers[i].id;
        const auto balance = m_balances.constFind(*customerId);
        const std::int64_t outstanding = balance == m_balances.cend() ? 0 : balance->outstanding;
        appendCustomerDues(out, invoicesOf[i], outstanding, lookup, days, true);
    }
    return out;
}

} // namespace marqen::accounts
