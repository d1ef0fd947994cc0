#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace marqen::backend {

// Settings of one gateway instance, from command-line flags or MARQEN_* environment variables.
// Secrets should come from the environment: a command line is visible to every local user.
struct GatewayConfig
{
    std::string host = "127.0.0.1";
    int port = 54321;                    // 0 picks a free port (printed on start)
    std::string publicUrl;               // defaults to http://host:port
    std::string databaseUrl;             // REST side: logs in as "authenticator"
    std::string authDatabaseUrl;         // auth side: owns the auth schema
    std::string jwtSecret;               // HS256 secret, at least 32 characters
    std::string publishableKey;
    bool confirmEmail = false;           // sign-up needs e-mail confirmation
    int jwtExpiry = 3600;                // seconds
    int emailInterval = 60;              // minimum seconds between two mails to one address
    int otpExpiry = 3600;                // seconds a one-time token hash stays valid
    int flowStateExpiry = 300;           // seconds a PKCE code stays valid
    std::string siteUrl = "http://127.0.0.1:3000";
    std::vector<std::string> allowedRedirects;
    std::string mailDir;                 // where mails are dropped as files; empty: not delivered
    std::string deviceLinkBase = "marqen://device-login";
    std::size_t bodyLimit = 12 * 1024 * 1024;
    int maxJsonDepth = 32;               // deepest JSON nesting accepted in a request body
    std::size_t threads = 24;
    std::size_t connections = 24;
    std::size_t queueLimit = 64;         // accepted connections waiting for a worker; beyond, accepting pauses
    int readTimeout = 10;                // seconds one read of a request may wait
    int requestTimeout = 60;             // seconds a whole request body may take to arrive
    int statementTimeoutMs = 8000;       // per SQL statement
    int maxRows = 1000;                  // most rows one table read answers
    int sessionLifetime = 30 * 24 * 3600; // seconds a session lives at most, refreshes included
    int rateWindow = 300;                // seconds of the rate limit windows
    int signInsPerAddress = 30;          // password sign-ins per e-mail address and window
    int requestsPerClient = 30;          // sign-ins, sign-ups and device-link requests per client IP and window
    int passwordHashes = 2;              // Argon2id runs at once (64 MiB each)
    int backupRetentionDays = 30;
    int backupMaxDevices = 10;           // per user
    long long backupMaxBytes = 1LL << 30; // per user
    int deviceLinkLifetime = 600;        // seconds

    // Throws std::invalid_argument with a message naming the bad or missing setting.
    [[nodiscard]] static GatewayConfig fromArguments(int argc, char **argv);
    [[nodiscard]] static std::string usage();
};

} // namespace marqen::backend
