/*
 * Builds one GatewayConfig from MARQEN_* environment variables first and command-line flags
 * second, so a flag overrides the variable for the same setting, and then checks that the required
 * settings are present. The three helpers in the anonymous namespace parse strict booleans and
 * range-checked numbers, and they throw std::invalid_argument naming the setting. fromArguments
 * lets those exceptions pass through unchanged and throws the usage text the same way for --help.
 * A caller therefore handles bad input, missing settings and a help request through one exception
 * type; main prints the message and exits with status 2.
 */
#include "gatewayconfig.h"

#include <cstdlib>
#include <stdexcept>
#include <string_view>

namespace marqen::backend {

namespace {

// Only these exact lowercase spellings are accepted, so "True", "Y" or an empty flag value throws
// instead of falling back to a default.
bool parseBool(const std::string &name, const std::string &value)
{
    if (value == "1" || value == "true" || value == "on" || value == "yes")
        return true;
    if (value == "0" || value == "false" || value == "off" || value == "no")
        return false;
    throw std::invalid_argument("invalid boolean for " + name + ": " + value);
}

// Accepts a whole decimal number inside [low, high], with an optional sign and any leading
// whitespace that std::stoi skips. For example, "80x" parses 80 with used 2 against size 3 and
// throws.
int parseInt(const std::string &name, const std::string &value, int low, int high)
{
    std::size_t used = 0;
    int number = 0;
    try {
        number = std::stoi(value, &used);
    } catch (const std::exception &) {
        // When std::stoi throws (no digits, or beyond int), forcing used to 0 makes the test below
        // fail for any non-empty value.
        used = 0;
    }
    // value.empty() must be tested on its own, because an empty string leaves used at 0, which
    // equals its size 0.
    if (used != value.size() || value.empty() || number < low || number > high)
        throw std::invalid_argument("invalid number for " + name + ": " + value);
    return number;
}

// Same rules as parseInt but over long long, for limits beyond int such as the 1LL << 40 backup
// byte cap.
long long parseLong(const std::string &name, const std::string &value, long long low, long long high)
{
    std::size_t used = 0;
    long long number = 0;
    try {
        number = std::stoll(value, &used);
    } catch (const std::exception &) {
        used = 0;
    }
    if (used != value.size() || value.empty() || number < low || number > high)
        throw std::invalid_argument("invalid number for " + name + ": " + value);
    return number;
}

} // namespace

// Serves both as the --help answer and as the tail of the unknown-option message.
std::string GatewayConfig::usage()
{
    return "usage: marqen-backend [options]\n"
           "  --host ADDR              listen address (default 127.0.0.1)\n"
           "  --port N                 listen port, 0 for any free one (default 54321; MARQEN_PORT)\n"
           "  --public-url URL         base URL clients use (default http://host:port)\n"
           "  --db-url URL             database URL of the REST role (MARQEN_DB_URL)\n"
           "  --auth-db-url URL        database URL of the auth role (MARQEN_AUTH_DB_URL)\n"
           "  --jwt-secret TEXT        HS256 secret, >= 32 characters (MARQEN_JWT_SECRET)\n"
           "  --publishable-key TEXT   client key (MARQEN_PUBLISHABLE_KEY)\n"
           "  --confirm-email BOOL     sign-up needs e-mail confirmation (default off; MARQEN_CONFIRM_EMAIL)\n"
           "  --jwt-expiry SECONDS     access token lifetime (default 3600)\n"
           "  --email-interval SECONDS minimum time between mails to one address (default 60)\n"
           "  --site-url URL           where e-mail links land by default\n"
           "  --allowed-redirect URL   extra allowed redirect prefix (repeatable)\n"
           "  --mail-dir DIR           drop mails there as JSON files (MARQEN_MAIL_DIR)\n"
           "  --device-link-base URL   base of device-link QR links (default marqen://device-login)\n"
           "  --body-limit BYTES       largest accepted request body (default 12582912)\n"
           "  --max-json-depth N       deepest nesting of a JSON body (default 32)\n"
           "  --threads N              request workers (default 24)\n"
           "  --queue-limit N          connections waiting for a worker (default 64)\n"
           "  --read-timeout SECONDS   longest wait for one read (default 10)\n"
           "  --request-timeout SECONDS  longest time for a request body to arrive (default 60)\n"
           "  --statement-timeout MS   per SQL statement (default 8000)\n"
           "  --max-rows N             most rows of one table read (default 1000)\n"
           "  --session-lifetime SECONDS  longest life of a session (default 2592000)\n"
           "  --rate-window SECONDS    window of the rate limits (default 300)\n"
           "  --sign-in-limit N        password sign-ins per address and window (default 30)\n"
           "  --client-limit N         sign-ins, sign-ups and device links per client IP and window (default 30)\n"
           "  --password-hashes N      password hashes computed at once (default 2)\n"
           "  --backup-retention-days N  (default 30)\n"
           "  --backup-max-devices N   devices with backups per user (default 10)\n"
           "  --backup-max-bytes BYTES backup bytes per user (default 1073741824)\n"
           "  --device-link-lifetime SECONDS  (default 600)\n";
}

GatewayConfig GatewayConfig::fromArguments(int argc, char **argv)
{
    GatewayConfig config;
    // An unset variable and one set to an empty string both come back empty, so every check below
    // treats an empty variable as absent.
    auto env = [](const char *name) -> std::string {
        const char *value = std::getenv(name);
        return value ? std::string(value) : std::string();
    };
    // Read before the flags so that any flag given later replaces these values.
    config.databaseUrl = env("MARQEN_DB_URL");
    config.authDatabaseUrl = env("MARQEN_AUTH_DB_URL");
    config.jwtSecret = env("MARQEN_JWT_SECRET");
    config.publishableKey = env("MARQEN_PUBLISHABLE_KEY");
    config.mailDir = env("MARQEN_MAIL_DIR");
    // Only the port and the confirm-email switch have numeric or boolean environment variables; a
    // set but invalid value throws here before any flag is looked at.
    if (const auto port = env("MARQEN_PORT"); !port.empty())
        config.port = parseInt("MARQEN_PORT", port, 0, 65535);
    if (const auto confirm = env("MARQEN_CONFIRM_EMAIL"); !confirm.empty())
        config.confirmEmail = parseBool("MARQEN_CONFIRM_EMAIL", confirm);

    // Each option takes the following argument as its value, even one that itself starts with
    // "--": "--host --port" sets the host to "--port".
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        // Checked before the value test, so a bare trailing --help still prints usage rather than
        // "missing value".
        if (flag == "--help" || flag == "-h")
            throw std::invalid_argument(usage());
        // A flag given as the last argument has no value and throws.
        if (i + 1 >= argc)
            throw std::invalid_argument("missing value for " + flag);
        const std::string value = argv[++i];
        // Repeating a flag keeps the last value, except --allowed-redirect, which adds one prefix
        // per use. --threads sets both threads and connections to the same number. The ranges
        // bound each setting; for example, --body-limit accepts 1024 up to 1 << 30, which is
        // 1073741824 bytes.
        if (flag == "--host")
            config.host = value;
        else if (flag == "--port")
            config.port = parseInt(flag, value, 0, 65535);
        else if (flag == "--public-url")
            config.publicUrl = value;
        else if (flag == "--db-url")
            config.databaseUrl = value;
        else if (flag == "--auth-db-url")
            config.authDatabaseUrl = value;
        else if (flag == "--jwt-secret")
            config.jwtSecret = value;
        else if (flag == "--publishable-key")
            config.publishableKey = value;
        else if (flag == "--confirm-email")
            config.confirmEmail = parseBool(flag, value);
        else if (flag == "--jwt-expiry")
            config.jwtExpiry = parseInt(flag, value, 1, 7 * 24 * 3600);
        else if (flag == "--email-interval")
            config.emailInterval = parseInt(flag, value, 0, 24 * 3600);
        else if (flag == "--site-url")
            config.siteUrl = value;
        else if (flag == "--allowed-redirect")
            config.allowedRedirects.push_back(value);
        else if (flag == "--mail-dir")
            config.mailDir = value;
        else if (flag == "--device-link-base")
            config.deviceLinkBase = value;
        else if (flag == "--body-limit")
            config.bodyLimit = static_cast<std::size_t>(parseInt(flag, value, 1024, 1 << 30));
        else if (flag == "--max-json-depth")
            config.maxJsonDepth = parseInt(flag, value, 4, 512);
        else if (flag == "--threads")
            config.threads = config.connections = static_cast<std::size_t>(parseInt(flag, value, 1, 256));
        else if (flag == "--queue-limit")
            config.queueLimit = static_cast<std::size_t>(parseInt(flag, value, 1, 100000));
        else if (flag == "--read-timeout")
            config.readTimeout = parseInt(flag, value, 1, 3600);
        else if (flag == "--request-timeout")
            config.requestTimeout = parseInt(flag, value, 1, 3600);
        else if (flag == "--statement-timeout")
            config.statementTimeoutMs = parseInt(flag, value, 100, 3600 * 1000);
        else if (flag == "--max-rows")
            config.maxRows = parseInt(flag, value, 1, 1000000);
        else if (flag == "--session-lifetime")
            config.sessionLifetime = parseInt(flag, value, 60, 365 * 24 * 3600);
        else if (flag == "--rate-window")
            config.rateWindow = parseInt(flag, value, 1, 24 * 3600);
        else if (flag == "--sign-in-limit")
            config.signInsPerAddress = parseInt(flag, value, 1, 1000000);
        else if (flag == "--client-limit")
            config.requestsPerClient = parseInt(flag, value, 1, 1000000);
        else if (flag == "--password-hashes")
            config.passwordHashes = parseInt(flag, value, 1, 64);
        else if (flag == "--backup-retention-days")
            config.backupRetentionDays = parseInt(flag, value, 1, 3650);
        else if (flag == "--backup-max-devices")
            config.backupMaxDevices = parseInt(flag, value, 1, 1000);
        else if (flag == "--backup-max-bytes")
            config.backupMaxBytes = parseLong(flag, value, 1024, 1LL << 40);
        else if (flag == "--device-link-lifetime")
            config.deviceLinkLifetime = parseInt(flag, value, 10, 24 * 3600);
        else
            throw std::invalid_argument("unknown option " + flag + "\n" + usage());
    }

    // The required settings are checked only after both sources are read, so each may come from
    // either the environment or a flag.
    if (config.databaseUrl.empty())
        throw std::invalid_argument("the database URL is missing (--db-url or MARQEN_DB_URL)");
    if (config.authDatabaseUrl.empty())
        throw std::invalid_argument("the auth database URL is missing (--auth-db-url or MARQEN_AUTH_DB_URL)");
    // size() counts bytes, not characters, so a multibyte UTF-8 secret can pass with fewer than 32
    // visible characters.
    if (config.jwtSecret.size() < 32)
        throw std::invalid_argument("the JWT secret must have at least 32 characters (MARQEN_JWT_SECRET)");
    if (config.publishableKey.empty())
        throw std::invalid_argument("the publishable key is missing (MARQEN_PUBLISHABLE_KEY)");
    return config;
}

} // namespace marqen::backend
