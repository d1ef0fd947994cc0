// Commands over the ledger: customers, invoices, payments, balances, dues and statements.
#include "cli/cliapp.h"

#include "core/ledger/localquerystream.h"
#include "core/ledger/databaseservice.h"
#include "core/settings/localeservice.h"
#include "core/settings/noticeservice.h"
#include "core/base/localday.h"
#include "core/base/moneyutils.h"
#include "core/base/waitfor.h"
#include "features/accounts/accountstatement.h"
#include "features/customers/customerrepository.h"
#include "features/accounts/accountdata.h"
#include "features/invoices/invoiceformcontroller.h"
#include "features/payments/addpaymentcontroller.h"

#include <QThread>

#include <QCoreApplication>
#include <QEventLoop>

#include <SQLiteCpp/Database.h>

namespace marqen::cli {

namespace {

using nlohmann::ordered_json;
using base::MoneyUtils;

// Adds customers, invoices and payments and prints balances, dues and statements. Reads take the
// first result of a repository watch through firstDelivery. Invoice and payment writes drive the
// same form controllers an interactive user would, so their validation applies, and lastError
// turns the newest error notice a controller raised into the refusal text. settle pumps the event
// loop until an AccountData bundle has loaded; dues and the aging and workbook document commands
// call it before reading. This function trims the name and refuses an empty one, and accepts
// --as-of only together with --opening.
int customerAdd(CommandContext &ctx)
{
    ctx.parse({{QStringLiteral("phone"), QString(), QStringLiteral("P")},
               {QStringLiteral("notes"), QString(), QStringLiteral("N")},
               {QStringLiteral("opening"), QString(), QStringLiteral("AMOUNT")},
               {QStringLiteral("as-of"), QString(), QStringLiteral("D")}},
              {QStringLiteral("NAME")});
    const QString name = ctx.positional(0).trimmed();
    if (name.isEmpty())
        throw CliError(QStringLiteral("The customer's name is empty"), 2);
    // What the customer already owed (a credit when negative), as of a day: today unless given.
    std::optional<ledger::OpeningBalance> opening;
    if (const auto amount = ctx.optAmount(QStringLiteral("opening"))) {
        const QDate asOf = ctx.optDate(QStringLiteral("as-of")).value_or(QDate::currentDate());
        opening = ledger::OpeningBalance{*amount, base::LocalDay::start(asOf)};
    } else if (ctx.isSet(QStringLiteral("as-of"))) {
        throw CliError(QStringLiteral("--as-of needs --opening"), 2);
    }
    customers::CustomerRepository repository(ctx.database());
    const QString id = marqen::waitFor(repository.create(name, ctx.optValue(QStringLiteral("phone")),
                                                 ctx.optValue(QStringLiteral("notes")), opening));
    ctx.print({{"id", id.toStdString()}}, id);
    return 0;
}

// --search goes straight to watchAll, and leaving it out lists every customer. Text rows are id,
// name and phone, tab-separated, with an empty field when there is no phone.
int customerList(CommandContext &ctx)
{
    ctx.parse({{QStringLiteral("search"), QString(), QStringLiteral("S")}});
    customers::CustomerRepository repository(ctx.database());
    const auto list = firstDelivery<std::vector<ledger::CustomerModel>>([&](auto onData, auto onError) {
        return repository.watchAll(ctx.optValue(QStringLiteral("search")), onData, onError);
    });
    ordered_json json = ordered_json::array();
    QString text;
    for (const auto &c : list) {
        json.push_back({{"id", c.id.toStdString()},
                        {"name", c.name.toStdString()},
                        {"phone", textOrNull(c.phone)},
                        {"notes", textOrNull(c.notes)},
                        {"created_at", localDateTime(c.createdAtMs)}});
        text += c.id + QLatin1Char('\t') + c.name + QLatin1Char('\t') + c.phone.value_or(QString()) + QLatin1Char('\n');
    }
    ctx.print(json, text);
    return 0;
}

int balance(CommandContext &ctx)
{
    ctx.parse({}, {QStringLiteral("CUSTOMER_ID")});
    customers::CustomerRepository repository(ctx.database());
    const QString id = ctx.positional(0);
    const auto customer = firstDelivery<std::optional<ledger::CustomerModel>>(
        [&](auto onData, auto onError) { return repository.watchOne(id, onData, onError); });
    if (!customer)
        throw CliError(QStringLiteral("No customer %1").arg(id));
    const auto summary = firstDelivery<ledger::CustomerBalanceSummary>(
        [&](auto onData, auto onError) { return repository.watchBalance(id, onData, onError); });
    // Adjustments is whatever moved the balance besides the three totals, e.g. invoiced 1000,
    // discounts 100, payments 300 and outstanding 500 give 1000 - 100 - 300 - 500 = 100.
    const std::int64_t adjustments = summary.invoiced - summary.discounts - summary.payments - summary.outstanding;
    ordered_json json = {{"invoiced", summary.invoiced},
                         {"discounts", summary.discounts},
                         {"payments", summary.payments},
                         {"adjustments", adjustments},
                         {"outstanding", summary.outstanding}};
    // A negative outstanding is marked " (credit)" in the text form only.
    const QString text = QStringLiteral("%1\ninvoiced     %2\ndiscounts    %3\npayments     %4\nadjustments  %5\n"
                                        "outstanding  %6%7")
                             .arg(customer->name, summary.formattedInvoiced(), summary.formattedDiscounts(),
                                  summary.formattedPayments(), MoneyUtils::formatMinor(adjustments),
                                  summary.formattedOutstanding(),
                                  summary.outstanding < 0 ? QStringLiteral(" (credit)") : QString());
    ctx.print(json, text);
    return 0;
}

// Writes call this first, so an unknown customer is refused before any form is filled.
ledger::CustomerModel requireCustomer(CommandContext &ctx, const QString &id)
{
    customers::CustomerRepository repository(ctx.database());
    const auto customer = firstDelivery<std::optional<ledger::CustomerModel>>(
        [&](auto onData, auto onError) { return repository.watchOne(id, onData, onError); });
    if (!customer)
        throw CliError(QStringLiteral("No customer %1").arg(id));
    return *customer;
}

// The last error notice a controller showed, as the refusal to print.
QString lastError(const settings::NoticeService &notices, const QString &fallback)
{
    // History is walked from newest to oldest, so the most recent error wins and notices of other
    // kinds are skipped. With no error notice the fallback is returned.
    for (auto it = notices.history().crbegin(); it != notices.history().crend(); ++it) {
        if (it->kind == settings::NoticeService::Kind::Error)
            return it->message;
    }
    return fallback;
}

// Records one invoice through InvoiceFormController in its manual-amount mode, so the controller's
// own rules decide whether it saves.
int invoiceAdd(CommandContext &ctx)
{
    ctx.parse({{QStringLiteral("customer"), QString(), QStringLiteral("ID")},
               {QStringLiteral("total"), QString(), QStringLiteral("AMOUNT")},
               {QStringLiteral("discount"), QString(), QStringLiteral("A")},
               {QStringLiteral("method"), QString(), QStringLiteral("M")},
               {QStringLiteral("months"), QString(), QStringLiteral("N")},
               {QStringLiteral("upfront"), QString(), QStringLiteral("A")},
               {QStringLiteral("date"), QString(), QStringLiteral("D")},
               {QStringLiteral("first-due"), QString(), QStringLiteral("D")},
               {QStringLiteral("notes"), QString(), QStringLiteral("N")}});
    const QString customerId = ctx.value(QStringLiteral("customer"));
    (void)ctx.amount(QStringLiteral("total")); // a clear refusal for text that is not an amount
    requireCustomer(ctx, customerId);

    settings::NoticeService notices;
    invoices::InvoiceFormController form(invoices::InvoiceRepository(ctx.database()), notices);
    // One typed amount, as the form's "amount without lines" mode.
    form.setManualAmount(true);
    form.setAmountText(ctx.value(QStringLiteral("total")));
    // Discount and upfront default to the text "0", so the form sees an explicit zero rather than
    // an empty field.
    form.setDiscountText(ctx.optValue(QStringLiteral("discount")).value_or(QStringLiteral("0")));
    if (const auto method = ctx.optValue(QStringLiteral("method"))) {
        // The method is checked here against the three names the usage offers, before the form
        // sees it.
        if (*method != u"cash" && *method != u"credit" && *method != u"installments")
            throw CliError(QStringLiteral("--method must be cash, credit or installments"), 2);
        form.setMethod(*method);
    }
    if (const auto months = ctx.optValue(QStringLiteral("months"))) {
        bool ok = false;
        const int n = months->toInt(&ok);
        // "0", "121" and "12.5" are all refused with code 2.
        if (!ok || n < 1 || n > 120)
            throw CliError(QStringLiteral("--months must be a whole number from 1 to 120"), 2);
        form.setMonths(n);
    }
    form.setUpfrontText(ctx.optValue(QStringLiteral("upfront")).value_or(QStringLiteral("0")));
    if (const auto date = ctx.optDate(QStringLiteral("date")))
        form.setInvoiceDate(base::LocalDay::start(*date));
    if (const auto firstDue = ctx.optDate(QStringLiteral("first-due")))
        form.setFirstDueDate(base::LocalDay::start(*firstDue));
    form.setNotesText(ctx.optValue(QStringLiteral("notes")).value_or(QString()));

    // save resolves to false when the controller refuses, and its last error notice becomes the
    // message.
    if (!marqen::waitFor(form.save(customerId)))
        throw CliError(lastError(notices, QStringLiteral("The invoice was not saved")));
    const QString id = form.lastSavedInvoiceId();
    ctx.print({{"id", id.toStdString()}}, id);
    return 0;
}

// Records a payment through AddPaymentController. With --key the given idempotency key is passed
// to the controller; otherwise the controller is built without one. Either way the key read back
// from idempotencyKey is printed and used to find the payment's id.
int paymentAdd(CommandContext &ctx)
{
    ctx.parse({{QStringLiteral("customer"), QString(), QStringLiteral("ID")},
               {QStringLiteral("amount"), QString(), QStringLiteral("AMOUNT")},
               {QStringLiteral("date"), QString(), QStringLiteral("D")},
               {QStringLiteral("notes"), QString(), QStringLiteral("N")},
               {QStringLiteral("key"), QString(), QStringLiteral("K")}});
    const QString customerId = ctx.value(QStringLiteral("customer"));
    const QString amountText = ctx.value(QStringLiteral("amount"));
    requireCustomer(ctx, customerId);

    settings::NoticeService notices;
    auto &locale = ctx.registry().get<settings::LocaleService>();
    const payments::PaymentRepository repository(ctx.database());
    auto form = ctx.optValue(QStringLiteral("key"))
        ? std::make_unique<payments::AddPaymentController>(repository, notices, locale, *ctx.optValue(QStringLiteral("key")))
        : std::make_unique<payments::AddPaymentController>(repository, notices, locale);
    form->setAmountText(amountText);
    form->setNotesText(ctx.optValue(QStringLiteral("notes")).value_or(QString()));
    if (const auto date = ctx.optDate(QStringLiteral("date")))
        form->setPaymentDate(base::LocalDay::start(*date));
    if (!marqen::waitFor(form->submit(customerId)))
        throw CliError(lastError(notices, QStringLiteral("The payment was not recorded")));
    // The payment's id names its receipt ("receipt-pdf PAYMENT_ID").
    const std::optional<QString> id = marqen::waitFor(repository.paymentIdForKey(form->idempotencyKey()));
    // The id is JSON null when no payment is found for the key, and the text form prints only the
    // key.
    ctx.print({{"idempotency_key", form->idempotencyKey().toStdString()}, {"id", textOrNull(id)}},
              form->idempotencyKey());
    return 0;
}

} // namespace

// Waits until every query the bundle started has delivered its first result.
void settle(CommandContext &, const accounts::AccountData &data)
{
    // The first read ends loading, its dues allocated on a worker thread included, or a failure does.
    while (data.loading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // A load that ends in failure becomes a CliError carrying the bundle's own message.
    if (data.hasError())
        throw CliError(data.error());
}

namespace {

// Upcoming breaks out of the switch and reaches the same "upcoming" return as any value the switch
// does not name.
const char *stateName(accounts::ScheduledDue::State state)
{
    switch (state) {
    case accounts::ScheduledDue::State::Paid:
        return "paid";
    case accounts::ScheduledDue::State::Overdue:
        return "overdue";
    case accounts::ScheduledDue::State::Upcoming:
        break;
    }
    return "upcoming";
}

int dues(CommandContext &ctx)
{
    ctx.parse({{QStringLiteral("at"), QString(), QStringLiteral("D")}});
    const auto at = ctx.optDate(QStringLiteral("at"));
    // With --at, states are judged at the start of that local day; without it, at the current
    // moment.
    const QDateTime moment = at ? base::LocalDay::start(*at) : QDateTime::currentDateTime();
    accounts::AccountData data(ctx.database());
    settle(ctx, data);

    ordered_json json = ordered_json::array();
    QString text;
    for (const auto &due : data.dues()) {
        const char *state = stateName(due.stateAt(moment));
        json.push_back({{"invoice_id", due.invoiceId.toStdString()},
                        {"customer_id", due.customerId.toStdString()},
                        {"number", due.number},
                        {"due_date", due.dueDate.toString(Qt::ISODate).toStdString()},
                        {"amount", due.amountMinor},
                        {"remaining", due.remainingMinor},
                        {"state", state}});
        // Text rows show the first 8 characters of the invoice id, then the due number, amount and
        // remaining amount without a currency symbol.
        text += QStringLiteral("%1  %2 #%3  %4  remaining %5  %6\n")
                    .arg(due.dueDate.toString(Qt::ISODate), due.invoiceId.left(8), QString::number(due.number),
                         MoneyUtils::formatMinorNoSymbol(due.amountMinor),
                         MoneyUtils::formatMinorNoSymbol(due.remainingMinor), QLatin1String(state));
    }
    ctx.print(json, text);
    return 0;
}

// Prints a customer's statement between two required days, applying the same range rule and the
// same AccountStatement as statement-pdf, in JSON or text.
int statement(CommandContext &ctx)
{
    ctx.parse({{QStringLiteral("from"), QString(), QStringLiteral("D")},
               {QStringLiteral("to"), QString(), QStringLiteral("D")}},
              {QStringLiteral("CUSTOMER_ID")});
    const QString id = ctx.positional(0);
    const QDate from = ctx.date(QStringLiteral("from"));
    const QDate to = ctx.date(QStringLiteral("to"));
    if (to < from)
        throw CliError(QStringLiteral("--to lies before --from"), 2);
    const auto customer = requireCustomer(ctx, id);
    customers::CustomerRepository repository(ctx.database());
    auto movements = firstDelivery<std::vector<customers::StatementMovement>>(
        [&](auto onData, auto onError) { return repository.watchLedger(id, onData, onError); });
    // Both bounds become the start of their local day, and the statement supplies the opening,
    // debit, credit and closing totals and each line's balance.
    const customers::AccountStatement st(base::LocalDay::start(from), std::move(movements), base::LocalDay::start(to));

    ordered_json lines = ordered_json::array();
    QString text = QStringLiteral("%1  %2 .. %3\nopening  %4\n")
                       .arg(customer.name, from.toString(Qt::ISODate), to.toString(Qt::ISODate),
                            MoneyUtils::formatMinorNoSymbol(st.openingMinor()));
    for (const auto &line : st.lines()) {
        const auto &m = line.movement;
        lines.push_back({{"entry_id", m.entryId.toStdString()},
                         {"reference", m.reference.toStdString()},
                         {"occurred_at", localDateTime(m.occurredAt.toMSecsSinceEpoch())},
                         {"description", m.description.toStdString()},
                         {"reason", textOrNull(m.notes)},
                         {"amount", m.amountMinor},
                         {"balance", line.balanceMinor}});
        // Notes are appended in parentheses to the description, e.g. "Payment (cash)", and JSON
        // keeps them apart as "reason".
        const QString described = m.notes ? m.description + QStringLiteral(" (") + *m.notes + QLatin1Char(')')
                                          : m.description;
        text += QStringLiteral("%1  %2  %3  %4  %5\n")
                    .arg(m.occurredAt.date().toString(Qt::ISODate), m.reference, described,
                         MoneyUtils::formatMinorNoSymbol(m.amountMinor), MoneyUtils::formatMinorNoSymbol(line.balanceMinor));
    }
    text += QStringLiteral("debit    %1\ncredit   %2\nclosing  %3\n")
                .arg(MoneyUtils::formatMinorNoSymbol(st.debitMinor()), MoneyUtils::formatMinorNoSymbol(st.creditMinor()),
                     MoneyUtils::formatMinorNoSymbol(st.closingMinor()));
    ordered_json json = {{"opening", st.openingMinor()},
                         {"debit", st.debitMinor()},
                         {"credit", st.creditMinor()},
                         {"closing", st.closingMinor()},
                         {"lines", std::move(lines)}};
    ctx.print(json, text);
    return 0;
}

} // namespace

// Each entry pairs usage text with its handler; two-word keys such as "customer add" name the
// subcommands.
void addLedgerCommands(Commands &commands)
{
    commands[QStringLiteral("customer add")] = {
        QStringLiteral("NAME [--phone P] [--notes N] [--opening AMOUNT [--as-of YYYY-MM-DD]]"), customerAdd};
    commands[QStringLiteral("customer list")] = {QStringLiteral("[--search S]"), customerList};
    commands[QStringLiteral("balance")] = {QStringLiteral("CUSTOMER_ID"), balance};
    commands[QStringLiteral("invoice add")] = {
        QStringLiteral("--customer ID --total AMOUNT [--discount A] [--method cash|credit|installments] [--months N] "
                       "[--upfront A] [--date YYYY-MM-DD] [--first-due YYYY-MM-DD] [--notes N]"),
        invoiceAdd};
    commands[QStringLiteral("payment add")] = {
        QStringLiteral("--customer ID --amount AMOUNT [--date YYYY-MM-DD] [--notes N] [--key K]"), paymentAdd};
    commands[QStringLiteral("dues")] = {QStringLiteral("[--at YYYY-MM-DD]"), dues};
    commands[QStringLiteral("statement")] = {QStringLiteral("CUSTOMER_ID --from YYYY-MM-DD --to YYYY-MM-DD"), statement};
}

} // namespace marqen::cli
