/*
 * Builds one customer's page from an account snapshot. recompute() finds the customer, then fills
 * the summary cards, the chosen tab's rows (invoices filtered by invoiceFilter, or payments), the
 * latest movements, the open dues and the details, using CustomerDetailRules for selection and
 * ordering. The static tabTableRows() and movementRows() then turn the filled QVariant lists into
 * the two TableRows tables. Setting the customer id, the tab or the filter stores the value and
 * redraws at once. The customer id also goes to the balance correction controller, which exists
 * only when the context has a database, notices and a locale.
 */
#include "features/customers/customerdetailmodel.h"

#include "core/base/localday.h"
#include "features/customers/customerdetailrules.h"
#include "features/customers/customertexts.h"
#include "core/base/moneyutils.h"
#include "core/ledger/databaseservice.h"
#include "core/settings/localeservice.h"
#include "core/settings/noticeservice.h"

namespace marqen::app::screens {

namespace {

// Formats a minor-unit amount the way the page shows money.
QString money(std::int64_t minor)
{
    return base::MoneyUtils::formatMinor(minor);
}

} // namespace

CustomerDetailModel::CustomerDetailModel(QObject *parent)
    : AccountPageModel(parent)
{
    // refresh() here fills every property at once; with no session the lists are empty, so found
    // starts false.
    makeBalanceCorrection();
    refresh();
}

void CustomerDetailModel::makeBalanceCorrection()
{
    const ScreenContext &screen = context().screen;
    // Any of the three services missing leaves balanceCorrection null.
    if (!screen.database || !screen.notices || !screen.locale)
        return;
    m_balanceCorrection = std::make_unique<customers::BalanceCorrectionController>(
        customers::CustomerRepository(*screen.database), *screen.notices, *screen.locale);
}

void CustomerDetailModel::setCustomerId(const QString &id)
{
    if (id == m_customerId)
        return;
    m_customerId = id;
    // Keeps the dialog writing against the customer now shown.
    if (m_balanceCorrection)
        m_balanceCorrection->setCustomerId(id);
    refresh();
}

void CustomerDetailModel::setTab(int tab)
{
    // The statement is a page of its own: choosing it leaves the tab as it was.
    if (tab != 0 && tab != 1)
        return;
    // Setting the same tab again still redraws; there is no early return here.
    m_tab = tab;
    refresh();
}

void CustomerDetailModel::setInvoiceFilter(const QString &filter)
{
    // Only these four values are taken; passes() compares the invoice's status with the filter, so
    // each value other than all must match a status string.
    if (filter != u"all" && filter != u"posted" && filter != u"draft" && filter != u"voided")
        return;
    m_invoiceFilter = filter;
    refresh();
}

void CustomerDetailModel::recompute(const AccountSnapshot &data, const QDateTime &now)
{
    const bool isArabic = arabic();
    const QString unknown = text("unknown");
    const ledger::CustomerModel *customer = CustomerDetailRules::find(data, m_customerId);
    m_found = customer != nullptr;
    // Cleared before the lookup so a customer who is not found leaves no rows of an earlier one.
    m_tabRows.clear();
    m_movements.clear();
    m_dues.clear();
    // An empty id or one absent from the snapshot ends here, with every shown field empty and both
    // tables cleared.
    if (!customer) {
        m_name.clear();
        m_phone.clear();
        m_cards.clear();
        m_details.clear();
        m_footerCount.clear();
        m_footerTotal.clear();
        m_tabTable.setRows({});
        m_movementsTable.setRows({});
        return;
    }
    m_name = customer->name;
    m_phone = customer->phone.value_or(QString());
    const ledger::CustomerBalanceSummary *balance = data.balanceOf(customer->id);
    // Cards that need the balance show the unknown text while the customer has no balance summary;
    // the overdue card sums the dues alone, so it always has an amount.
    m_cards = {{QStringLiteral("invoiced"), balance ? balance->formattedInvoiced() : unknown},
               {QStringLiteral("paid"), balance ? balance->formattedPayments() : unknown},
               {QStringLiteral("outstanding"), balance ? balance->formattedOutstanding() : unknown},
               {QStringLiteral("outstandingLabel"), CustomerDetailRules::outstandingLabel(balance, isArabic)},
               {QStringLiteral("overdue"), money(CustomerDetailRules::overdueAmount(data.dues, customer->id, now))}};

    const auto invoices = CustomerDetailRules::invoicesOf(data, customer->id);
    const auto payments = CustomerDetailRules::paymentsOf(data, customer->id);
    if (m_tab == 0) {
        for (const auto *invoice : invoices) {
            // The filter only decides which rows are listed; the footer counts every invoice of
            // the customer, e.g. 3 drafts among 10 invoices under draft give 3 rows and a count of
            // 10.
            if (!CustomerDetailRules::passes(*invoice, m_invoiceFilter))
                continue;
            m_tabRows.append(QVariantMap{
                {QStringLiteral("id"), invoice->id},
                {QStringLiteral("number"), invoice->displayNumber()},
                {QStringLiteral("date"), base::LocalDay::shownMs(invoice->invoiceDateMs)},
                {QStringLiteral("posted"), invoice->isPosted()},
                {QStringLiteral("status"), invoice->isVoided()   ? text("status_voided")
                                           : invoice->isPosted() ? text("status_posted")
                                                                 : text("status_draft")},
                {QStringLiteral("value"), money(invoice->netMinor())},
            });
        }
        m_footerCount = CustomerTexts::countText(QStringLiteral("footer_invoices"),
                                                static_cast<qint64>(invoices.size()), isArabic);
        // The total is the balance's invoiced amount, not a sum of the listed rows.
        m_footerTotal = text("footer_total").arg(balance ? balance->formattedInvoiced() : unknown);
    } else {
        for (const auto *payment : payments) {
            m_tabRows.append(QVariantMap{
                {QStringLiteral("id"), payment->id},
                {QStringLiteral("date"), base::LocalDay::shownMs(payment->paymentDateMs)},
                {QStringLiteral("description"), CustomerDetailRules::paymentDescription(*payment, isArabic)},
                {QStringLiteral("value"), payment->formattedAmount()},
            });
        }
        m_footerCount = CustomerTexts::countText(QStringLiteral("footer_payments"),
                                                static_cast<qint64>(payments.size()), isArabic);
        m_footerTotal = text("footer_total").arg(balance ? balance->formattedPayments() : unknown);
    }

    // Movements mix all invoices and payments, unfiltered and newest first; only the first
    // kMovementsShown are kept.
    const auto movements = CustomerDetailRules::movements(invoices, payments, isArabic);
    for (std::size_t i = 0; i < movements.size() && i < CustomerDetailRules::kMovementsShown; ++i) {
        const CustomerMovement &movement = movements[i];
        m_movements.append(QVariantMap{
            {QStringLiteral("date"), base::LocalDay::shownMs(movement.dateMs)},
            {QStringLiteral("type"), movement.payment ? text("movement_payment") : text("movement_invoice")},
            {QStringLiteral("payment"), movement.payment},
            {QStringLiteral("description"), movement.description},
            {QStringLiteral("amount"), money(movement.amountMinor)},
        });
    }

    const QDate today = now.date();
    for (const accounts::ScheduledDue &due : CustomerDetailRules::openDues(data.dues, customer->id)) {
        // Strictly before today: a due falling today shows as upcoming.
        const bool late = due.dueDate < today;
        m_dues.append(QVariantMap{
            {QStringLiteral("date"), base::LocalDay::shown(due.dueDate)},
            {QStringLiteral("amount"), money(due.remainingMinor)},
            {QStringLiteral("overdue"), late},
            {QStringLiteral("pill"), late ? text("pill_overdue") : text("pill_upcoming")},
        });
    }

    // A missing or empty phone or note shows the unknown text; discounts stay empty without a
    // balance.
    m_details = {{QStringLiteral("phone"), customer->phone && !customer->phone->isEmpty() ? *customer->phone : unknown},
                 {QStringLiteral("createdAt"), base::LocalDay::shownMs(customer->createdAtMs)},
                 {QStringLiteral("notes"), customer->notes && !customer->notes->isEmpty() ? *customer->notes : unknown},
                 {QStringLiteral("discounts"), balance ? balance->formattedDiscounts() : QString()}};
    // The tables are rebuilt from the maps just filled, so they match tabRows and movements; the
    // button's tip follows the tab.
    m_tabTable.setRows(tabTableRows(m_tabRows, m_tab, m_tab == 0 ? text("view_invoice") : text("print_receipt")));
    m_movementsTable.setRows(movementRows(m_movements));
}

QList<TableRows::Row> CustomerDetailModel::tabTableRows(const QVariantList &tabRows, int tab, const QString &tip)
{
    QList<TableRows::Row> rows;
    rows.reserve(tabRows.size());
    const QString settled = QStringLiteral("settled");
    for (const QVariant &entry : tabRows) {
        const QVariantMap r = entry.toMap();
        // Reads a field back as text; a missing key gives an empty string.
        const auto field = [&r](const char *key) { return r.value(QLatin1String(key)).toString(); };
        if (tab == 0) {
            const bool posted = r.value(QStringLiteral("posted")).toBool();
            // The last cell carries the row's id, under invoiceId here and under receiptId for
            // payments, together with the tip.
            rows.append({TableRows::text(field("number"), true), TableRows::text(field("date")),
                         QVariantMap{{QStringLiteral("pill"), field("status")},
                                     {QStringLiteral("tone"), posted ? settled : QStringLiteral("dueSoon")}},
                         TableRows::text(field("value")),
                         QVariantMap{{QStringLiteral("invoiceId"), field("id")}, {QStringLiteral("tip"), tip}}});
        } else {
            rows.append({TableRows::text(field("date")), TableRows::text(field("description")),
                         TableRows::text(field("value"), true, settled),
                         QVariantMap{{QStringLiteral("receiptId"), field("id")}, {QStringLiteral("tip"), tip}}});
        }
    }
    return rows;
}

QList<TableRows::Row> CustomerDetailModel::movementRows(const QVariantList &movements)
{
    QList<TableRows::Row> rows;
    rows.reserve(movements.size());
    for (const QVariant &entry : movements) {
        const QVariantMap m = entry.toMap();
        const auto field = [&m](const char *key) { return m.value(QLatin1String(key)).toString(); };
        // The payment flag stored by recompute() chooses the tone of both the pill and the amount.
        const bool payment = m.value(QStringLiteral("payment")).toBool();
        rows.append({TableRows::text(field("date")),
                     QVariantMap{{QStringLiteral("pill"), field("type")},
                                 {QStringLiteral("tone"), payment ? QStringLiteral("settled") : QStringLiteral("secondary")}},
                     TableRows::text(field("description")),
                     TableRows::text(field("amount"), true, payment ? QStringLiteral("settled") : QString())});
    }
    return rows;
}

} // namespace marqen::app::screens
