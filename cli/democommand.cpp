// The demo shop command: a living ledger for a first look at the program.
#include "cli/cliapp.h"
#include "cli/demoshop.h"

#include "core/base/moneyutils.h"
#include "core/base/waitfor.h"
#include "core/ledger/databaseservice.h"
#include "features/customers/customerrepository.h"

#include <QDateTime>
#include <QDir>

namespace marqen::cli {

namespace {

using nlohmann::ordered_json;

int demo(CommandContext &ctx)
{
    // --seed takes a value, shown as N. --force is a plain flag.
    ctx.parse({{QStringLiteral("seed"), QString(), QStringLiteral("N")}, QCommandLineOption(QStringLiteral("force"))});
    // Without --seed the default seed is used, so repeated runs build the same shop.
    quint32 seed = DemoShop::kDefaultSeed;
    if (const auto text = ctx.optValue(QStringLiteral("seed"))) {
        bool ok = false;
        // toUInt fails on negatives, fractions and values above the quint32 range. For example,
        // "--seed -1" ends with exit code 2.
        seed = text->toUInt(&ok);
        if (!ok)
            throw CliError(QStringLiteral("--seed must be a whole number from 0 to 4294967295"), 2);
    }

    // The demo goes beside real customers only when asked: mixed into a shop's ledger it would sync to every
    // device of the account.
    customers::CustomerRepository customers(ctx.database());
    // The existing customers are read once through watchAll's data and error callbacks, which
    // firstDelivery turns into a single vector.
    const auto existing = firstDelivery<std::vector<ledger::CustomerModel>>(
        [&](auto onData, auto onError) { return customers.watchAll(std::nullopt, onData, onError); });
    // This check runs before anything is written, so an occupied ledger stays untouched. Unlike
    // the seed error, this CliError is given no explicit exit code.
    if (!existing.empty() && !ctx.isSet(QStringLiteral("force")))
        throw CliError(QStringLiteral("This ledger already has %1 customers; the demo shop fills an empty ledger only "
                                      "(--force adds it anyway)")
                           .arg(existing.size()));

    // The shop is built relative to the current time: the same seed on a later day gives the same
    // pattern shifted to that day.
    DemoShop shop(ctx.database(), seed, QDateTime::currentDateTime());
    const DemoShop::Summary s = marqen::waitFor(shop.fill());

    const auto &account = ctx.database().currentAccount();
    // currentAccount is optional. With an account the message names it; without one, the data went
    // to the shared ledger.
    const QString ledgerName = account ? QStringLiteral("the ledger of account %1").arg(*account)
                                       : QStringLiteral("the shared ledger");
    // fill counts every invoice that is neither cash nor credit as installments, so the three
    // counts add up to all written invoices.
    const int invoices = s.cashInvoices + s.creditInvoices + s.installmentInvoices;
    const ordered_json json = {{"seed", seed},
                               {"account", textOrNull(account)},
                               {"customers", s.customers},
                               {"categories", s.categories},
                               {"products", s.products},
                               {"invoices", invoices},
                               {"cash_invoices", s.cashInvoices},
                               {"credit_invoices", s.creditInvoices},
                               {"installment_invoices", s.installmentInvoices},
                               {"payments", s.payments},
                               {"invoiced_minor", s.invoicedMinor},
                               {"received_minor", s.receivedMinor}};
    // The first arg call fills %1 to %9. The second fills the lowest remaining markers, %10 to
    // %13, in order.
    const QString text =
        QStringLiteral("Demo shop (seed %1) written to %2 in %3:\n"
                       "  %4 customers\n"
                       "  %5 categories, %6 products with photos\n"
                       "  %7 invoices (%8 cash, %9 credit, %10 installments), %11 net of discounts\n"
                       "  %12 payments (upfront payments included), %13\n")
            .arg(QString::number(seed), ledgerName, QDir::toNativeSeparators(ctx.database().dataDirectory()),
                 QString::number(s.customers), QString::number(s.categories), QString::number(s.products),
                 QString::number(invoices), QString::number(s.cashInvoices), QString::number(s.creditInvoices))
            .arg(QString::number(s.installmentInvoices), base::MoneyUtils::formatMinor(s.invoicedMinor),
                 QString::number(s.payments), base::MoneyUtils::formatMinor(s.receivedMinor));
    // The JSON and the text report the same numbers, with money kept in minor units in the JSON
    // and formatted in the text.
    ctx.print(json, text);
    return 0;
}

} // namespace

void addDemoCommands(Commands &commands)
{
    // The usage text states the rule the demo keeps: the same seed gives the same shop.
    commands[QStringLiteral("demo")] = {
        QStringLiteral("[--seed N] [--force]   (fills an empty ledger with a demo shop; same seed, same shop)"), demo};
}

} // namespace marqen::cli
