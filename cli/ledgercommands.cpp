// Commands over the ledger: customers, invoices, payments, balances, dues and statements.
#include "cli/cliapp.h"

#include "core/database/localquerystream.h"
#include "core/utils/moneyutils.h"
#include "core/utils/waitfor.h"
#include "features/customers/customerrepository.h"

#include <QEventLoop>

namespace marqen::cli {

namespace {

using nlohmann::ordered_json;
using utils::MoneyUtils;

// The first delivery of a watched read, for a tool that reads once.
template <typename T, typename Start>
T firstDelivery(Start start)
{
    QEventLoop loop;
    std::optional<T> value;
    QString error;
    auto stream = start([&](T delivered) {
        value.emplace(std::move(delivered));
        loop.quit();
    }, [&](const QString &message) {
        error = message;
        loop.quit();
    });
    if (!value && error.isEmpty())
        loop.exec();
    if (!value)
        throw CliError(error);
    return std::move(*value);
}

int customerAdd(CommandContext &ctx)
{
    ctx.parse({{QStringLiteral("phone"), QString(), QStringLiteral("P")},
               {QStringLiteral("notes"), QString(), QStringLiteral("N")}},
              {QStringLiteral("NAME")});
    const QString name = ctx.positional(0).trimmed();
    if (name.isEmpty())
        throw CliError(QStringLiteral("The customer's name is empty"), 2);
    customers::CustomerRepository repository(ctx.registry());
    const QString id = waitFor(repository.create(name, ctx.optValue(QStringLiteral("phone")),
                                                 ctx.optValue(QStringLiteral("notes"))));
    ctx.print({{"id", id.toStdString()}}, id);
    return 0;
}

int customerList(CommandContext &ctx)
{
    ctx.parse({{QStringLiteral("search"), QString(), QStringLiteral("S")}});
    customers::CustomerRepository repository(ctx.registry());
    const auto list = firstDelivery<std::vector<db::CustomerModel>>([&](auto onData, auto onError) {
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
    customers::CustomerRepository repository(ctx.registry());
    const QString id = ctx.positional(0);
    const auto customer = firstDelivery<std::optional<db::CustomerModel>>(
        [&](auto onData, auto onError) { return repository.watchOne(id, onData, onError); });
    if (!customer)
        throw CliError(QStringLiteral("No customer %1").arg(id));
    const auto summary = firstDelivery<db::CustomerBalanceSummary>(
        [&](auto onData, auto onError) { return repository.watchBalance(id, onData, onError); });
    const std::int64_t adjustments = summary.invoiced - summary.discounts - summary.payments - summary.outstanding;
    ordered_json json = {{"invoiced", summary.invoiced},
                         {"discounts", summary.discounts},
                         {"payments", summary.payments},
                         {"adjustments", adjustments},
                         {"outstanding", summary.outstanding}};
    const QString text = QStringLiteral("%1\ninvoiced     %2\ndiscounts    %3\npayments     %4\nadjustments  %5\n"
                                        "outstanding  %6%7")
                             .arg(customer->name, summary.formattedInvoiced(), summary.formattedDiscounts(),
                                  summary.formattedPayments(), MoneyUtils::formatMinor(adjustments),
                                  summary.formattedOutstanding(),
                                  summary.outstanding < 0 ? QStringLiteral(" (credit)") : QString());
    ctx.print(json, text);
    return 0;
}

} // namespace

void addLedgerCommands(Commands &commands)
{
    commands[QStringLiteral("customer add")] = {QStringLiteral("NAME [--phone P] [--notes N]"), customerAdd};
    commands[QStringLiteral("customer list")] = {QStringLiteral("[--search S]"), customerList};
    commands[QStringLiteral("balance")] = {QStringLiteral("CUSTOMER_ID"), balance};
}

} // namespace marqen::cli
