// Corrections without deleting: void an invoice, return part of one, correct a customer's balance.
#include "cli/cliapp.h"

#include "core/base/localday.h"
#include "core/base/moneyutils.h"
#include "core/base/waitfor.h"
#include "features/customers/customerrepository.h"
#include "features/invoices/invoicerepository.h"

#include <QDateTime>

namespace marqen::cli {

namespace {

using nlohmann::ordered_json;

// The day given with --date at its start, else now.
QDateTime correctionDate(CommandContext &ctx)
{
    // With --date the time is the start of that local day. Without it the correction carries the
    // current instant, time of day included.
    const auto day = ctx.optDate(QStringLiteral("date"));
    return day ? base::LocalDay::start(*day) : QDateTime::currentDateTime();
}

std::int64_t positionalAmount(CommandContext &ctx, int index)
{
    const QString text = ctx.positional(index);
    // parseToMinor yields an empty optional for text it cannot read. That becomes a CliError with
    // exit code 2, the code this file uses for every bad argument.
    const auto minor = base::MoneyUtils::parseToMinor(text);
    if (!minor)
        throw CliError(QStringLiteral("\"%1\" is not an amount").arg(text), 2);
    return *minor;
}

// Shared by all three commands. The third constructor argument is a value name, so --reason and
// --date each take a value.
const QList<QCommandLineOption> kReasonAndDate{{QStringLiteral("reason"), QString(), QStringLiteral("R")},
                                               {QStringLiteral("date"), QString(), QStringLiteral("D")}};

QString reasonOf(CommandContext &ctx)
{
    // The value is trimmed before the check, so a reason made only of spaces is rejected like an
    // empty one.
    const QString reason = ctx.value(QStringLiteral("reason")).trimmed();
    if (reason.isEmpty())
        throw CliError(QStringLiteral("--reason is empty"), 2);
    return reason;
}

int invoiceVoid(CommandContext &ctx)
{
    // The reason is checked after parsing but before any repository call, so a blank reason fails
    // with code 2 and nothing is voided.
    ctx.parse(kReasonAndDate, {QStringLiteral("ID")});
    const QString id = ctx.positional(0);
    const QString reason = reasonOf(ctx);
    const invoices::InvoiceRepository repository(ctx.database());
    // The success output below is printed only once waitFor has returned.
    marqen::waitFor(repository.voidInvoice(id, reason, correctionDate(ctx)));
    ctx.print({{"id", id.toStdString()}, {"status", "voided"}}, QStringLiteral("Voided %1").arg(id));
    return 0;
}

int invoiceReturn(CommandContext &ctx)
{
    ctx.parse(kReasonAndDate, {QStringLiteral("ID"), QStringLiteral("AMOUNT")});
    const QString id = ctx.positional(0);
    // The amount is parsed before the reason is read, so a bad amount is reported first when both
    // are wrong.
    const std::int64_t amount = positionalAmount(ctx, 1);
    const QString reason = reasonOf(ctx);
    const invoices::InvoiceRepository repository(ctx.database());
    // recordReturn yields an id that is reported as source_id, next to the invoice id and the
    // amount in minor units.
    const QString source = marqen::waitFor(repository.recordReturn(id, amount, reason, correctionDate(ctx)));
    ctx.print({{"id", id.toStdString()}, {"source_id", source.toStdString()}, {"amount", amount}},
              QStringLiteral("Returned %1 of %2").arg(base::MoneyUtils::formatMinor(amount), id));
    return 0;
}

int adjust(CommandContext &ctx)
{
    ctx.parse(kReasonAndDate, {QStringLiteral("CUSTOMER_ID"), QStringLiteral("AMOUNT")});
    const QString id = ctx.positional(0);
    // positionalAmount does no sign check, so both signs reach adjustBalance. For example, "--
    // -50" passes a negative change.
    const std::int64_t change = positionalAmount(ctx, 1);
    const QString reason = reasonOf(ctx);
    const customers::CustomerRepository repository(ctx.database());
    // Like a return, the adjustment yields an id that is reported as source_id.
    const QString source = marqen::waitFor(repository.adjustBalance(id, change, reason, correctionDate(ctx)));
    ctx.print({{"customer_id", id.toStdString()}, {"source_id", source.toStdString()}, {"amount", change}},
              QStringLiteral("Adjusted %1 by %2").arg(id, base::MoneyUtils::formatMinor(change)));
    return 0;
}

} // namespace

// Each entry pairs the usage text with its handler. The key is the whole command name, spaces
// included.
void addCorrectionCommands(Commands &commands)
{
    // The two-word name "invoice void" is a single key, so it is distinct from "invoice return".
    commands[QStringLiteral("invoice void")] = {QStringLiteral("ID --reason R [--date YYYY-MM-DD]"), invoiceVoid};
    commands[QStringLiteral("invoice return")] = {QStringLiteral("ID AMOUNT --reason R [--date YYYY-MM-DD]"),
                                                  invoiceReturn};
    // A negative amount (the customer owes less) goes after "--": adjust ID --reason R -- -50
    commands[QStringLiteral("adjust")] = {
        QStringLiteral("CUSTOMER_ID AMOUNT --reason R [--date YYYY-MM-DD]   (positive: owes more; negative after --)"),
        adjust};
}

} // namespace marqen::cli
