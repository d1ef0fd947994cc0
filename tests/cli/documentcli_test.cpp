// marqen-cli's document commands as the separate program they are: a payment's receipt, and the business profile
// of the account the command works on.
#include "support/authfixture.h"
#include "support/authtestbackend.h"
#include "support/pdftestsupport.h"
#include "support/testsupport.h"

#include "core/backend/supabaseservice.h"
#include "core/settings/businessprofile.h"
#include "core/settings/settingsstore.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace marqen::test {
namespace {

using json = nlohmann::ordered_json;
using settings::BusinessProfile;

// Runs the program with --json put in front of the given arguments and expects exit code 0, naming
// the command and its stderr on failure. The output is parsed with exceptions turned off, so
// unreadable stdout becomes a discarded value that fails the later checks instead of aborting the
// test.
json ok(const QString &dir, const QStringList &arguments)
{
    const CliResult r = runCli(dir, QStringList{QStringLiteral("--json")} + arguments);
    EXPECT_EQ(r.exitCode, 0) << arguments.join(u' ').toStdString() << ": " << r.err.toStdString();
    return json::parse(r.out.toStdString(), nullptr, false);
}

TEST(DocumentCliTest, WritesTheReceiptOfARecordedPayment)
{
    QTemporaryDir dir;
    // The id that "customer add" reports is passed to the later invoice and payment commands.
    const QString customer = QString::fromStdString(
        ok(dir.path(), {QStringLiteral("customer"), QStringLiteral("add"), QStringLiteral("Karim Receipt")})["id"]);
    // 1200 total with 300 upfront leaves 900 to split over 3 months, 300 each. The first due falls
    // a month after 2026-01-31.
    ok(dir.path(), {QStringLiteral("invoice"), QStringLiteral("add"), QStringLiteral("--customer"), customer,
                    QStringLiteral("--total"), QStringLiteral("1200"), QStringLiteral("--months"), QStringLiteral("3"),
                    QStringLiteral("--upfront"), QStringLiteral("300"), QStringLiteral("--date"),
                    QStringLiteral("2026-01-31")});
    // The 450 paid on 2026-03-01 is the payment the receipt is written for.
    const json paid = ok(dir.path(), {QStringLiteral("payment"), QStringLiteral("add"), QStringLiteral("--customer"),
                                      customer, QStringLiteral("--amount"), QStringLiteral("450"),
                                      QStringLiteral("--date"), QStringLiteral("2026-03-01")});
    ASSERT_TRUE(paid["id"].is_string()) << paid.dump();
    // Kept as a QString because the receipt command takes it as an argument, and its first eight
    // characters must appear on the receipt.
    const QString paymentId = QString::fromStdString(paid["id"]);

    // The PDF goes into the same temporary folder, so it is removed with it.
    const QString out = dir.filePath(QStringLiteral("receipt.pdf"));
    ok(dir.path(), {QStringLiteral("receipt-pdf"), paymentId, out});
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The expected strings below are written without spaces so that they match the squeezed text
    // the PDF yields.
    const QString text = pdf::squeezed(pdf::text(file.readAll()));
    // A profile stored before the documents' language existed prints English, as the invoices do.
    for (const QString &expected : {QStringLiteral("Paymentreceipt"), QStringLiteral("KarimReceipt"),
                                    paymentId.left(8), QStringLiteral("2026-03-01"), QStringLiteral("450.00EGP"),
                                    QStringLiteral("900.00EGP"), QStringLiteral("2026-03-28")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();

    // An unknown payment id must fail with a message that names that id. Only a non-zero exit is
    // required, not a particular code.
    const CliResult unknown = runCli(dir.path(), {QStringLiteral("receipt-pdf"), QStringLiteral("nope"), out});
    EXPECT_NE(unknown.exitCode, 0);
    EXPECT_TRUE(unknown.err.contains(QStringLiteral("No payment nope"))) << unknown.err.toStdString();
}

// The documents' language set from a script: kept by a later "profile set" that does not name it, absent on a
// profile that never chose (it prints English, as before), and refused when it is neither ar nor en.
TEST(DocumentCliTest, ProfileKeepsTheDocumentsLanguage)
{
    // Each step is one "profile set" call and the language that "profile show" should then report.
    struct Step
    {
        const char *name;
        QStringList arguments;
        const char *shown; // null: refused
    };
    // The steps run in order against one folder, so each one sees what the earlier ones stored.
    // "another field set" expects ar only because the step before chose it, and the refused fr
    // must leave that choice alone.
    const std::vector<Step> steps{
        {"never chosen", {QStringLiteral("--name"), QStringLiteral("Shop")}, "en"},
        {"chosen Arabic", {QStringLiteral("--documents"), QStringLiteral("ar")}, "ar"},
        {"another field set", {QStringLiteral("--paper"), QStringLiteral("80")}, "ar"},
        {"an unknown language", {QStringLiteral("--documents"), QStringLiteral("fr")}, nullptr},
        {"chosen English", {QStringLiteral("--documents"), QStringLiteral("en")}, "en"},
    };
    QTemporaryDir dir;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        const QStringList arguments = QStringList{QStringLiteral("profile"), QStringLiteral("set")} + step.arguments;
        // A refused language exits with 2 and names the option in stderr. "profile show" is
        // skipped because nothing new was stored.
        if (!step.shown) {
            const CliResult refused = runCli(dir.path(), arguments);
            EXPECT_EQ(refused.exitCode, 2);
            EXPECT_TRUE(refused.err.contains(QStringLiteral("--documents"))) << refused.err.toStdString();
            continue;
        }
        // Only the exit code of "set" matters here. What was stored is read back with "show".
        ok(dir.path(), arguments);
        const json shown = ok(dir.path(), {QStringLiteral("profile"), QStringLiteral("show")});
        EXPECT_EQ(shown["documentLanguage"], step.shown) << shown.dump();
    }
    // Reads the settings file straight from disk. Passing std::nullopt reads the profile that
    // belongs to no account, which holds en after the last step.
    const settings::SettingsStore store(dir.filePath(QStringLiteral("settings.ini")));
    EXPECT_EQ(BusinessProfile::values(store, std::nullopt).value(BusinessProfile::kDocumentLanguage).toString(),
              QStringLiteral("en"));
}

// A printer or business name set from a script reaches the account the command signs in as, like every ledger
// command; without a sign-in it stays on the shared profile.
TEST(DocumentCliTest, ProfileCommandsActOnTheSignedInAccount)
{
    // A real account is signed up through an app instance in its own folder, so the CLI later
    // signs in to an account that already exists on the backend.
    const backend::BackendConfig backend = BackendEnv::instance().config();
    QTemporaryDir deviceDir;
    AppInstance device(deviceDir.path(), backend);
    const QString email = uniqueEmail(QStringLiteral("profilecli"));
    device.signUpNew(email);
    // The account's user id keys its profile in the CLI's settings file, as checked at the end.
    const QString userId = device.registry().get<backend::SupabaseService>().currentUserId();
    ASSERT_FALSE(userId.isEmpty());

    // The CLI uses a separate folder from the device, so anything it shows can only come from its
    // own sign-in.
    QTemporaryDir cliDir;
    // Every command gets the backend address and key, including the one run after logout.
    const QStringList global = {QStringLiteral("--backend"), backend.url, QStringLiteral("--backend-key"), backend.key};
    // The sign-in details are set only around "set" and "show" and removed before logout. The
    // later "show" therefore cannot sign in again on its own.
    qputenv("MARQEN_EMAIL", email.toUtf8());
    qputenv("MARQEN_PASSWORD", "secret-pass");
    const json set = ok(cliDir.path(), global + QStringList{QStringLiteral("profile"), QStringLiteral("set"),
                                                            QStringLiteral("--name"), QStringLiteral("متجر الحساب"),
                                                            QStringLiteral("--printer"), QStringLiteral("MarqenPDF")});
    const json shown = ok(cliDir.path(), global + QStringList{QStringLiteral("profile"), QStringLiteral("show")});
    qunsetenv("MARQEN_EMAIL");
    qunsetenv("MARQEN_PASSWORD");
    // The sign-in is kept for the next commands until "logout".
    ok(cliDir.path(), global + QStringList{QStringLiteral("logout")});
    // After logout the command falls back to the shared profile, where no name was ever set.
    const json signedOut = ok(cliDir.path(), global + QStringList{QStringLiteral("profile"), QStringLiteral("show")});

    EXPECT_EQ(set["name"], "متجر الحساب");
    EXPECT_EQ(shown["name"], "متجر الحساب");
    EXPECT_EQ(shown["printer"], "MarqenPDF");
    EXPECT_TRUE(signedOut["name"].is_null()) << signedOut.dump();

    // Reading the file directly shows the name stored under the account's id and nothing on the
    // shared profile.
    const settings::SettingsStore store(cliDir.filePath(QStringLiteral("settings.ini")));
    EXPECT_EQ(BusinessProfile::values(store, userId).value(BusinessProfile::kName).toString(),
              QStringLiteral("متجر الحساب"));
    EXPECT_TRUE(BusinessProfile::values(store, std::nullopt).isEmpty());
}

} // namespace
} // namespace marqen::test
