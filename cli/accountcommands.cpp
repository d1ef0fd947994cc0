// Commands of the account: sign-in, sign-up, sign-out, who is signed in, approving a device link; and the
// customer writes that follow the signed-in account's ledger.
#include "cli/cliapp.h"

#include "core/auth/authservice.h"
#include "core/settings/localeservice.h"
#include "core/settings/noticeservice.h"
#include "core/backend/filesecurestore.h"
#include "core/backend/securestore.h"
#include "core/backend/supabaseservice.h"
#include "core/base/apptranslations.h"
#include "core/base/errors.h"
#include "core/base/waitfor.h"
#include "features/auth/authcontroller.h"
#include "features/auth/deviceapprovalcontroller.h"
#include "features/customers/customerrepository.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>

#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

namespace marqen::cli {

namespace {

using nlohmann::ordered_json;
using auth::AuthService;
using backend::SupabaseService;

// Every account command reaches the auth service through this registry lookup with get; the
// helpers below use find instead and handle a null result themselves.
AuthService &authOf(CommandContext &ctx)
{
    return ctx.registry().get<AuthService>();
}

// True only when a backend service exists, it has a secure store, and that store reports itself
// persistent; any missing link gives false, which noteWhereTheSessionLives reads as "the session
// ends with this command".
bool keepsSessions(startup::ServiceRegistry &registry)
{
    const auto *supabase = registry.find<SupabaseService>();
    return supabase && supabase->secureStore() && supabase->secureStore()->isPersistent();
}

// MARQEN_PASSWORD, else the first line of standard input (a terminal echoes it; scripts pipe it in).
QString readPassword()
{
    // The variable wins even when standard input also holds a line; a set but empty variable is
    // returned as it is and then fails the six-character minimum in checkCredentials.
    if (qEnvironmentVariableIsSet("MARQEN_PASSWORD"))
        return qEnvironmentVariable("MARQEN_PASSWORD");
    std::string line;
    // End of input, or a read error before any text, means no password; exit code 2 matches the
    // other input checks in this file.
    if (!std::getline(std::cin, line))
        throw CliError(QStringLiteral("No password: set MARQEN_PASSWORD or write it on standard input"), 2);
    // Drops one trailing carriage return, so a line piped from a CRLF file does not carry it into
    // the password; only one is removed.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromStdString(line);
}

// The sign-in form's own checks, with its texts.
void checkCredentials(const QString &email, const QString &password)
{
    const QString trimmed = email.trimmed();
    // Only the presence of an @ is checked: "a@" passes, while "   " (empty once trimmed) and
    // "name" fail.
    if (trimmed.isEmpty() || !trimmed.contains(QLatin1Char('@')))
        throw CliError(auth::AuthController::kInvalidEmail, 2);
    // QString::size counts UTF-16 units, so "12345" (5) is refused and "123456" (6) passes.
    if (password.size() < 6)
        throw CliError(auth::AuthController::kShortPassword, 2);
}

// The shape shared by login, signup and whoami: signed out gives only signed_in false; signed in
// adds user_id, email and workspace_name, kept in this order by ordered_json.
ordered_json sessionJson(const AuthService &auth)
{
    if (!auth.isAuthenticated())
        return {{"signed_in", false}};
    return {{"signed_in", true},
            {"user_id", auth.userId().toStdString()},
            {"email", auth.email().toStdString()},
            {"workspace_name", auth.workspaceName().toStdString()}};
}

// The owner-only session file, when no keyring answered.
const backend::FileSecureStore *sessionFile(startup::ServiceRegistry &registry)
{
    const auto *supabase = registry.find<SupabaseService>();
    // dynamic_cast yields null when the secure store is some other kind, such as a keyring, so a
    // non-null result means sessions are kept in a file.
    return supabase ? dynamic_cast<const backend::FileSecureStore *>(supabase->secureStore().get()) : nullptr;
}

bool sessionFileExists(startup::ServiceRegistry &registry)
{
    const auto *file = sessionFile(registry);
    // The store object exists before any session is written; only the file on disk tells a first
    // save apart from a later one.
    return file && QFileInfo::exists(file->path());
}

// Said once, when a sign-in first keeps the session without a keyring: where it lives, or that it is forgotten.
void noteWhereTheSessionLives(startup::ServiceRegistry &registry, bool storedBefore)
{
    // With a file store, the note prints only when this sign-in created the file: storedBefore
    // false and the file now present. Later sign-ins find storedBefore true and stay quiet. The
    // return skips the keyring warning below.
    if (const auto *file = sessionFile(registry)) {
        if (!storedBefore && QFileInfo::exists(file->path()))
            std::fprintf(stderr, "No keyring is reachable: the session is kept in %s, readable by you only, until "
                                 "marqen-cli logout.\n",
                         qPrintable(QDir::toNativeSeparators(file->path())));
        return;
    }
    // Without a file store, the warning prints only when nothing persists; a persistent keyring
    // stays silent.
    if (!keepsSessions(registry))
        std::fprintf(stderr, "No keyring is reachable: the session ends with this command. Set MARQEN_EMAIL and "
                             "MARQEN_PASSWORD to sign in for each command.\n");
}

int login(CommandContext &ctx)
{
    ctx.parse({}, {QStringLiteral("EMAIL")});
    const QString email = ctx.positional(0);
    // The password is read before either check, so an invalid email still consumes the line from
    // standard input.
    const QString password = readPassword();
    checkCredentials(email, password);
    AuthService &auth = authOf(ctx);
    // Sampled before signIn, because the sign-in may write the session file;
    // noteWhereTheSessionLives compares against this value afterwards.
    const bool storedBefore = sessionFileExists(ctx.registry());
    // waitFor blocks until the sign-in settles; on false the service's error text becomes the
    // failure, with CliError's default exit code.
    if (!marqen::waitFor(auth.signIn(email, password)))
        throw CliError(auth.errorText());
    ctx.print(sessionJson(auth), QStringLiteral("Signed in as %1 (%2)").arg(auth.email(), auth.userId()));
    // Runs after print, so the result on standard output comes first and the note goes to standard
    // error.
    noteWhereTheSessionLives(ctx.registry(), storedBefore);
    return 0;
}

int signup(CommandContext &ctx)
{
    ctx.parse({{QStringLiteral("business"), QString(), QStringLiteral("NAME")}}, {QStringLiteral("EMAIL")});
    const QString email = ctx.positional(0);
    const QString password = readPassword();
    checkCredentials(email, password);
    // A missing or blank --business falls back to the form's default business name.
    QString business = ctx.optValue(QStringLiteral("business")).value_or(QString()).trimmed();
    if (business.isEmpty())
        business = auth::AuthController::kDefaultBusiness;
    AuthService &auth = authOf(ctx);
    const bool storedBefore = sessionFileExists(ctx.registry());
    // True means the account was created and signed in at once; the confirmation case below
    // arrives as a false result with a particular error text.
    if (marqen::waitFor(auth.signUp(email, password, business))) {
        ctx.print(sessionJson(auth), QStringLiteral("Account created; signed in as %1 (%2)")
                                         .arg(auth.email(), auth.userId()));
        noteWhereTheSessionLives(ctx.registry(), storedBefore);
        return 0;
    }
    // Created, but the e-mail must be confirmed before the first sign-in.
    if (auth.errorText().startsWith(QStringLiteral("تم إنشاء الحساب"))) {
        ctx.print({{"signed_in", false}, {"confirmation_required", true}}, auth.errorText());
        return 0;
    }
    // Any other failure text is thrown as it is.
    throw CliError(auth.errorText());
}

int logout(CommandContext &ctx)
{
    ctx.parse({});
    // The result of signOut is waited for but not checked, so logout always prints "Signed out"
    // and exits 0, even when nobody was signed in.
    marqen::waitFor(authOf(ctx).signOut());
    ctx.print({{"signed_in", false}}, QStringLiteral("Signed out"));
    return 0;
}

int whoami(CommandContext &ctx)
{
    ctx.parse({});
    const AuthService &auth = authOf(ctx);
    ctx.print(sessionJson(auth), auth.isAuthenticated()
                                     ? QStringLiteral("%1 (%2), %3").arg(auth.email(), auth.userId(),
                                                                          auth.workspaceName())
                                     : QStringLiteral("Not signed in"));
    // Exit 1 when signed out lets a script test the sign-in state by exit code alone; the output
    // is printed either way.
    return auth.isAuthenticated() ? 0 : 1;
}

int deviceApprove(CommandContext &ctx)
{
    ctx.parse({{QStringLiteral("yes"), QStringLiteral("Approve without asking")}}, {QStringLiteral("CODE_OR_LINK")});
    // Refuses before the controller contacts the backend.
    if (!authOf(ctx).isAuthenticated())
        throw CliError(QStringLiteral("Sign in first (marqen-cli login EMAIL)"));
    settings::NoticeService notices;
    auth::DeviceApprovalController controller(notices, ctx.registry().get<backend::SupabaseService>(), ctx.positional(0));
    // inspect looks up the code or link; when no request info results, the controller's error text
    // is the failure and nothing is approved.
    marqen::waitFor(controller.inspect());
    if (!controller.hasInfo())
        throw CliError(controller.errorText());
    // Shown in text mode, so the user can compare the code with the browser before answering.
    if (!ctx.json())
        std::cout << "Account: " << controller.requestEmail().toStdString() << "\n"
                  << "Code:    " << controller.requestCode().toStdString() << "\n"
                  << "Browser: " << controller.browser().toStdString() << "\n";
    if (!ctx.isSet(QStringLiteral("yes"))) {
        std::cout << "Approve only a browser you opened yourself, showing the same code. Approve? [y/N] "
                  << std::flush;
        std::string answer;
        // When standard input is closed, answer stays empty and counts as a refusal.
        std::getline(std::cin, answer);
        // Only "y", "Y" and "yes" approve; "YES" or "Yes" refuse.
        if (answer != "y" && answer != "Y" && answer != "yes")
            throw CliError(QStringLiteral("Not approved"));
    }
    // Reached only after --yes or an accepted answer.
    controller.setConfirmed(true);
    if (!marqen::waitFor(controller.approve()))
        throw CliError(controller.errorText());
    ctx.print({{"approved", true},
               {"email", controller.requestEmail().toStdString()},
               {"code", controller.requestCode().toStdString()}},
              auth::DeviceApprovalController::kApproved);
    return 0;
}

// Builds a repository on the command's database and takes only the first value the watch delivers,
// turning it into a one-off lookup; an empty optional means no such customer.
std::optional<ledger::CustomerModel> findCustomer(CommandContext &ctx, const QString &id)
{
    customers::CustomerRepository repository(ctx.database());
    return firstDelivery<std::optional<ledger::CustomerModel>>(
        [&](auto onData, auto onError) { return repository.watchOne(id, onData, onError); });
}

int customerEdit(CommandContext &ctx)
{
    ctx.parse({{QStringLiteral("name"), QString(), QStringLiteral("N")},
               {QStringLiteral("phone"), QString(), QStringLiteral("P")},
               {QStringLiteral("notes"), QString(), QStringLiteral("N")}},
              {QStringLiteral("ID")});
    const QString id = ctx.positional(0);
    // The stored values are the defaults for every option left out.
    const auto current = findCustomer(ctx, id);
    if (!current)
        throw CliError(QStringLiteral("No customer with the id %1").arg(id));
    QString name = current->name;
    // A given --name replaces the stored one after trimming; a blank name is refused with code 2,
    // unlike --phone and --notes, which clear.
    if (const auto given = ctx.optValue(QStringLiteral("name"))) {
        name = given->trimmed();
        if (name.isEmpty())
            throw CliError(QStringLiteral("The customer's name is empty"), 2);
    }
    // An empty --phone or --notes clears it.
    auto optionalText = [&](const QString &option, const std::optional<QString> &kept) -> std::optional<QString> {
        // An absent option keeps the stored value; a present one is trimmed first, so --phone "  "
        // clears just as --phone "" does.
        const auto given = ctx.optValue(option);
        if (!given)
            return kept;
        const QString trimmed = given->trimmed();
        return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
    };
    const auto phone = optionalText(QStringLiteral("phone"), current->phone);
    const auto notes = optionalText(QStringLiteral("notes"), current->notes);
    customers::CustomerRepository repository(ctx.database());
    // All three fields are written every time, the ones left out with their stored values.
    marqen::waitFor(repository.update(id, name, phone, notes));
    // The output echoes the values written, without reading the customer again.
    ctx.print({{"id", id.toStdString()},
               {"name", name.toStdString()},
               {"phone", textOrNull(phone)},
               {"notes", textOrNull(notes)}},
              QStringLiteral("Saved %1").arg(id));
    return 0;
}

int customerArchive(CommandContext &ctx)
{
    ctx.parse({}, {QStringLiteral("ID")});
    const QString id = ctx.positional(0);
    // The existence check comes first, so an unknown id gets its own message instead of whatever
    // remove reports.
    if (!findCustomer(ctx, id))
        throw CliError(QStringLiteral("No customer with the id %1").arg(id));
    customers::CustomerRepository repository(ctx.database());
    try {
        marqen::waitFor(repository.remove(id));
    } catch (const StateError &e) {
        // The refusal in the language the program is set to.
        if (std::string_view(e.what()) == "Cannot delete a customer with an outstanding balance")
            throw CliError(base::AppTranslations::text(QStringLiteral("error_delete_with_balance"),
                                                       ctx.registry().get<settings::LocaleService>().locale()));
        throw;
    }
    ctx.print({{"id", id.toStdString()}, {"archived", true}}, QStringLiteral("Archived %1").arg(id));
    return 0;
}

} // namespace

void signInFromEnvironment(startup::ServiceRegistry &registry, const QString &command)
{
    // These commands handle credentials themselves: login and signup read their own password, and
    // logout should not sign in only to sign out.
    static const QStringList ownSignIn{QStringLiteral("login"), QStringLiteral("signup"), QStringLiteral("logout")};
    if (ownSignIn.contains(command))
        return;
    // The email is trimmed, the password is taken exactly as set.
    const QString email = qEnvironmentVariable("MARQEN_EMAIL").trimmed();
    const QString password = qEnvironmentVariable("MARQEN_PASSWORD");
    auto *auth = registry.find<AuthService>();
    // A kept session is used as it is; the environment signs in only when nobody is.
    if (email.isEmpty() || password.isEmpty() || !auth || auth->isAuthenticated())
        return;
    // Sampled before signIn, for the same first-save comparison as in login.
    const bool storedBefore = sessionFileExists(registry);
    if (!marqen::waitFor(auth->signIn(email, password)))
        throw CliError(auth->errorText());
    // The note prints only with a file store; unlike login, nothing is said when no session
    // persists.
    if (sessionFile(registry))
        noteWhereTheSessionLives(registry, storedBefore);
}

void addAccountCommands(Commands &commands)
{
    // Each entry pairs a usage text with its handler; a key with a space, such as "customer edit",
    // is a two-word command.
    commands[QStringLiteral("login")] = {QStringLiteral("EMAIL   (password: MARQEN_PASSWORD or standard input)"),
                                         login};
    commands[QStringLiteral("signup")] = {QStringLiteral("EMAIL --business NAME   (password as for login)"), signup};
    commands[QStringLiteral("logout")] = {QString(), logout};
    commands[QStringLiteral("whoami")] = {QString(), whoami};
    commands[QStringLiteral("device-approve")] = {QStringLiteral("CODE_OR_LINK [--yes]"), deviceApprove};
    commands[QStringLiteral("customer edit")] = {QStringLiteral("ID [--name N] [--phone P] [--notes N]"),
                                                 customerEdit};
    commands[QStringLiteral("customer archive")] = {QStringLiteral("ID"), customerArchive};
}

} // namespace marqen::cli
