// Commands of collecting: reminders with their chat links, the aging of overdue installments, collections by month.
#include "cli/cliapp.h"

#include "core/base/moneyutils.h"
#include "core/settings/businessprofile.h"
#include "core/settings/localeservice.h"
#include "core/settings/settingsstore.h"
#include "features/accounts/accountdata.h"
#include "features/accounts/agingreport.h"
#include "features/accounts/collectionledger.h"
#include "features/collections/collectionstatus.h"
#include "features/collections/monthlycollections.h"
#include "features/collections/reminder.h"
#include "features/collections/remindersettings.h"

#include <QDateTime>

#include <iostream>

namespace marqen::cli {

namespace {

using nlohmann::ordered_json;
using base::MoneyUtils;
using namespace marqen::collections;

// Declared by each command below so that --json also works after the command word.
const QCommandLineOption kJsonOption{QStringLiteral("json")};

// "--json" reads the same before the command (global) and after it.
void printOut(const CommandContext &ctx, const ordered_json &json, const QString &text)
{
    // Unlike CommandContext::print, this also honours the --json that the command itself parsed.
    if (ctx.json() || ctx.isSet(QStringLiteral("json")))
        std::cout << json.dump(2) << '\n';
    else if (!text.isEmpty())
        std::cout << text.toStdString() << (text.endsWith(QLatin1Char('\n')) ? "" : "\n");
    std::cout.flush();
}

// The customer accounts are indexed like ledger.customers: remind finds a customer's account
// through the customer's position.
struct Loaded
{
    accounts::LedgerSnapshot ledger;
    std::vector<accounts::CustomerAccount> accounts;
};

// settle() must come before the snapshot, so the snapshot is taken only after every query of the
// bundle has delivered.
Loaded load(CommandContext &ctx)
{
    accounts::AccountData data(ctx.database());
    settle(ctx, data);
    Loaded loaded{accounts::LedgerSnapshot::of(data), {}};
    loaded.accounts = accounts::customerAccounts(loaded.ledger);
    return loaded;
}

QDate dayOption(const CommandContext &ctx)
{
    const auto at = ctx.optDate(QStringLiteral("at"));
    // Without --at the day is today's date on the local clock.
    return at ? *at : QDate::currentDate();
}

// None gives nullptr, which the callers turn into JSON null. WrongLength leaves the switch and
// reaches the final return, which also answers for any value not listed.
const char *problemName(PhoneNumber::Problem problem)
{
    switch (problem) {
    case PhoneNumber::Problem::None:
        return nullptr;
    case PhoneNumber::Problem::Missing:
        return "missing";
    case PhoneNumber::Problem::NotDigits:
        return "not_digits";
    case PhoneNumber::Problem::NotMobile:
        return "not_mobile";
    case PhoneNumber::Problem::WrongLength:
        break;
    }
    return "wrong_length";
}

int remind(CommandContext &ctx)
{
    ctx.parse({{QStringLiteral("customer"), QString(), QStringLiteral("ID")},
               QCommandLineOption(QStringLiteral("due-today")),
               QCommandLineOption(QStringLiteral("overdue")),
               {QStringLiteral("at"), QString(), QStringLiteral("D")},
               {QStringLiteral("lang"), QString(), QStringLiteral("L")},
               kJsonOption});
    // Counts the selectors given: "--customer C1 --overdue" counts 2 and is refused with exit code
    // 2, as is giving none.
    const int chosen = int(ctx.isSet(QStringLiteral("customer"))) + int(ctx.isSet(QStringLiteral("due-today")))
        + int(ctx.isSet(QStringLiteral("overdue")));
    if (chosen != 1)
        throw CliError(QStringLiteral("Choose one of --customer ID, --due-today and --overdue"), 2);
    // The language follows the locale service unless --lang overrides it; any value but "ar" or
    // "en" is refused.
    bool arabic = ctx.registry().get<settings::LocaleService>().isArabic();
    if (const auto lang = ctx.optValue(QStringLiteral("lang"))) {
        if (*lang != u"ar" && *lang != u"en")
            throw CliError(QStringLiteral("--lang must be ar or en"), 2);
        arabic = *lang == u"ar";
    }
    const QDate today = dayOption(ctx);
    auto &store = ctx.registry().get<settings::SettingsStore>();
    // Business name, phone and template are read before the ledger loads, so a settings problem
    // shows up before the data is read.
    const settings::BusinessProfile profile = settings::BusinessProfile::load(store, ctx.globals().account);
    const QString templateText = ReminderSettings(store).templateText(arabic);

    const Loaded loaded = load(ctx);
    std::vector<CollectionStatus> chosenRows;
    if (const auto id = ctx.optValue(QStringLiteral("customer"))) {
        // A linear search by id; the found position selects the matching account, and the status
        // is built even when nothing is due.
        const auto found = std::find_if(loaded.ledger.customers.begin(), loaded.ledger.customers.end(),
                                        [&](const ledger::CustomerModel &c) { return c.id == *id; });
        if (found == loaded.ledger.customers.end())
            throw CliError(QStringLiteral("No customer %1").arg(*id));
        const auto index = static_cast<std::size_t>(found - loaded.ledger.customers.begin());
        chosenRows.push_back(CollectionRules::statusOf(loaded.accounts[index], today));
    } else {
        // Both --due-today and --overdue start from the rows CollectionRules::dueToday gives,
        // sorted by overdue amount; --overdue then keeps only rows whose overdue amount is above
        // zero.
        chosenRows = CollectionRules::dueToday(loaded.ledger, loaded.accounts, today,
                                               CollectionRules::Sort::OverdueAmount);
        if (ctx.isSet(QStringLiteral("overdue")))
            std::erase_if(chosenRows, [](const CollectionStatus &s) { return s.overdueMinor <= 0; });
    }

    ordered_json json = ordered_json::array();
    QString text;
    for (const CollectionStatus &status : chosenRows) {
        const ledger::CustomerModel &customer = loaded.ledger.customers[status.customer];
        const Reminder reminder =
            Reminder::compose(customer, status, templateText, profile.name().value_or(QString()), profile.phone());
        const char *problem = problemName(reminder.number.problem);
        // The number and the link become null when the phone is not valid; the amounts stay in
        // minor units.
        json.push_back({{"customer_id", customer.id.toStdString()},
                        {"name", customer.name.toStdString()},
                        {"phone", textOrNull(customer.phone)},
                        {"number", reminder.number.valid() ? ordered_json(reminder.number.international.toStdString())
                                                           : ordered_json(nullptr)},
                        {"phone_problem", problem ? ordered_json(problem) : ordered_json(nullptr)},
                        {"due_now", status.dueNowMinor},
                        {"overdue", status.overdueMinor},
                        {"text", reminder.text.toStdString()},
                        {"link", reminder.number.valid()
                                     ? ordered_json(reminder.whatsApp.toString(QUrl::FullyEncoded).toStdString())
                                     : ordered_json(nullptr)}});
        text += QStringLiteral("%1  %2\n").arg(customer.id, customer.name);
        // Either the chat link, or the reason there is none, with underscores turned to spaces:
        // "not_mobile" reads "not mobile".
        text += reminder.number.valid()
            ? reminder.whatsApp.toString(QUrl::FullyEncoded) + QLatin1Char('\n')
            : QStringLiteral("(no link: the phone \"%1\" is %2)\n")
                  .arg(reminder.phone, QString::fromLatin1(problem).replace(QLatin1Char('_'), QLatin1Char(' ')));
        text += reminder.text + QStringLiteral("\n\n");
    }
    // An empty selection prints "[]" with JSON and nothing in text mode.
    printOut(ctx, json, text);
    return 0;
}

int aging(CommandContext &ctx)
{
    ctx.parse({{QStringLiteral("at"), QString(), QStringLiteral("D")}, kJsonOption});
    const QDate at = dayOption(ctx);
    const Loaded loaded = load(ctx);
    const accounts::AgingReport report = accounts::AgingReport::build(loaded.ledger, loaded.accounts, at);

    // The four buckets are b[0] to b[3], always printed in this order and followed by the total.
    const auto bucketsJson = [](const accounts::AgingReport::Buckets &b, std::int64_t total) {
        return ordered_json{{"days_1_30", b[0]}, {"days_31_60", b[1]}, {"days_61_90", b[2]},
                            {"days_over_90", b[3]}, {"total", total}};
    };
    const auto bucketsText = [](const accounts::AgingReport::Buckets &b, std::int64_t total) {
        QString line;
        // Each amount is right-aligned in a 14-character column, so four buckets and the total
        // take 70 characters before the customer's name.
        for (const std::int64_t amount : b)
            line += MoneyUtils::formatMinorNoSymbol(amount).rightJustified(14);
        return line + MoneyUtils::formatMinorNoSymbol(total).rightJustified(14);
    };
    ordered_json rows = ordered_json::array();
    // The name comes last so that long names never push the number columns out of line.
    QString text = QStringLiteral("Aging at %1\n%2%3%4%5%6  customer\n")
                       .arg(at.toString(Qt::ISODate), QStringLiteral("1-30").rightJustified(14),
                            QStringLiteral("31-60").rightJustified(14), QStringLiteral("61-90").rightJustified(14),
                            QStringLiteral("over 90").rightJustified(14), QStringLiteral("total").rightJustified(14));
    for (const accounts::AgingReport::Row &row : report.rows) {
        const ledger::CustomerModel &customer = loaded.ledger.customers[row.customer];
        ordered_json entry = {{"customer_id", customer.id.toStdString()}, {"name", customer.name.toStdString()}};
        entry.update(bucketsJson(row.buckets, row.totalMinor));
        rows.push_back(std::move(entry));
        text += bucketsText(row.buckets, row.totalMinor) + QStringLiteral("  ") + customer.name + QLatin1Char('\n');
    }
    // The totals row uses the same columns, labelled "all customers".
    text += bucketsText(report.totals, report.totalMinor) + QStringLiteral("  all customers\n");
    printOut(ctx, {{"at", at.toString(Qt::ISODate).toStdString()},
                   {"rows", std::move(rows)},
                   {"totals", bucketsJson(report.totals, report.totalMinor)}},
             text);
    return 0;
}

int collections(CommandContext &ctx)
{
    ctx.parse({{QStringLiteral("months"), QString(), QStringLiteral("N")},
               {QStringLiteral("at"), QString(), QStringLiteral("D")},
               kJsonOption});
    bool ok = false;
    // Without --months the count is 12. Text such as "abc", or values like 0 or 121, are refused
    // with exit code 2.
    const int months = ctx.optValue(QStringLiteral("months")).value_or(QStringLiteral("12")).toInt(&ok);
    if (!ok || months < 1 || months > 120)
        throw CliError(QStringLiteral("--months must be a whole number from 1 to 120"), 2);
    const QDate today = dayOption(ctx);
    const Loaded loaded = load(ctx);

    ordered_json json = ordered_json::array();
    QString text = QStringLiteral("month   %1%2  rate\n")
                       .arg(QStringLiteral("expected").rightJustified(14), QStringLiteral("collected").rightJustified(14));
    for (const MonthCollection &m : MonthlyCollections::build(loaded.ledger, loaded.accounts, today, months)) {
        // The month is zero-padded to two digits: month 3 gives "03", so the keys sort as text.
        const QString key = QStringLiteral("%1-%2").arg(m.year).arg(m.month, 2, 10, QLatin1Char('0'));
        json.push_back({{"month", key.toStdString()},
                        {"expected", m.expectedMinor},
                        {"collected", m.collectedMinor},
                        {"rate_percent", m.ratePercent ? ordered_json(*m.ratePercent) : ordered_json(nullptr)}});
        text += QStringLiteral("%1 %2%3  %4\n")
                    .arg(key, MoneyUtils::formatMinorNoSymbol(m.expectedMinor).rightJustified(14),
                         MoneyUtils::formatMinorNoSymbol(m.collectedMinor).rightJustified(14),
                         m.ratePercent ? QString::number(*m.ratePercent) + QLatin1Char('%') : QStringLiteral("—"));
    }
    printOut(ctx, json, text);
    return 0;
}

} // namespace

void addCollectionCommands(Commands &commands)
{
    // The usage strings here are what the help prints after each command's name.
    commands[QStringLiteral("remind")] = {
        QStringLiteral("(--customer ID | --due-today | --overdue) [--at YYYY-MM-DD] [--lang ar|en] [--json]"), remind};
    commands[QStringLiteral("aging")] = {QStringLiteral("[--at YYYY-MM-DD] [--json]"), aging};
    commands[QStringLiteral("collections")] = {QStringLiteral("--months N [--at YYYY-MM-DD] [--json]"), collections};
}

} // namespace marqen::cli
