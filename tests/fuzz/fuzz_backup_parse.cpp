// libFuzzer target: any bytes given to the backup parser either make a plan or a FormatError; anything else
// escaping (another exception type, a crash, a sanitizer report) is a parser fault.
#include "core/backup/backupimportplan.h"
#include "core/base/errors.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace {

void parseOnce(std::string_view text, const std::optional<QString> &account)
{
    try {
        const auto plan = marqen::backup::BackupImportPlan::parse(text, account);
        // Everything a caller reads from a plan must work on whatever was accepted.
        (void)plan.identity();
        (void)plan.balanceMinor();
        (void)plan.count("customers");
        plan.validate();
    } catch (const marqen::FormatError &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    parseOnce(text, std::nullopt);
    parseOnce(text, QStringLiteral("u1"));
    return 0;
}
