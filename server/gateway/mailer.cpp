/*
 * Delivers each mail by writing it as one JSON object into the configured directory, and does
 * nothing when no directory is set. The file is written under a hidden ".part" name and renamed
 * only when complete, so a reader listing the directory never sees a half-written mail.
 */
#include "mailer.h"

#include "crypto.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace marqen::backend {

Mailer::Mailer(std::string directory) : m_directory(std::move(directory)) {}

void Mailer::send(const std::string &to, const std::string &type, const std::string &tokenHash,
                  const std::string &link) const
{
    if (m_directory.empty())
        return;
    namespace fs = std::filesystem;
    // Creates the directory on every send, so it may be removed while the server runs.
    fs::create_directories(m_directory);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    // The millisecond prefix orders files by time; the random hex suffix keeps two mails in the
    // same millisecond apart.
    const auto name = std::to_string(millis) + "-" + Crypto::randomHex(4) + ".json";
    const fs::path target = fs::path(m_directory) / name;
    const fs::path partial = fs::path(m_directory) / ("." + name + ".part");
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << nlohmann::json{{"to", to}, {"type", type}, {"token_hash", tokenHash}, {"link", link},
                              {"sent_at", millis}}
                   .dump();
        // A failed write throws here and leaves the partial file behind, and no mail file is
        // created.
        if (!out)
            throw std::runtime_error("mail could not be written");
    }
    // Access is narrowed to the owner before the rename, because the file carries the token hash
    // and link.
    fs::permissions(partial, fs::perms::owner_read | fs::perms::owner_write);
    fs::rename(partial, target);
}

} // namespace marqen::backend
