// Three snapshots as one JSON array [baseline, local, cloud]: the merge either gives a normalised snapshot or
// refuses with a conflict or a validation error, and it is the same whichever side holds which change.
#include "core/sync/cloudsnapshot.h"
#include "core/base/errors.h"
#include "core/base/strictjson.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

using marqen::sync::CloudSnapshot;
using Json = CloudSnapshot::Json;

namespace {

enum class Outcome { Merged, Conflict, Invalid };

Outcome mergeOf(const Json &base, const Json &local, const Json &cloud, Json &out)
{
    try {
        out = CloudSnapshot::merge(base, local, cloud);
        return Outcome::Merged;
    } catch (const marqen::sync::CloudConflict &) {
        return Outcome::Conflict;
    } catch (const marqen::FormatError &) {
        return Outcome::Invalid;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Json input;
    try {
        input = marqen::parseStrictJson(std::string_view(reinterpret_cast<const char *>(data), size));
    } catch (const marqen::FormatError &) {
        return 0;
    }
    if (!input.is_array() || input.size() != 3)
        return 0;
    const Json base = CloudSnapshot::normalize(input[0]);
    const Json local = CloudSnapshot::normalize(input[1]);
    const Json cloud = CloudSnapshot::normalize(input[2]);

    Json one;
    Json other;
    const Outcome first = mergeOf(base, local, cloud, one);
    const Outcome swapped = mergeOf(base, cloud, local, other);
    if (first != swapped)
        std::abort();
    if (first == Outcome::Merged) {
        if (!CloudSnapshot::same(one, other) || !CloudSnapshot::same(CloudSnapshot::normalize(one), one))
            std::abort();
        // Nothing changed on the cloud side: the local tables come back. (A profile member this side removed
        // comes back as null, so the profile is left out.)
        Json unchanged;
        if (mergeOf(base, local, base, unchanged) == Outcome::Merged) {
            Json tables = local;
            tables.erase("business_profile");
            unchanged.erase("business_profile");
            if (!CloudSnapshot::same(unchanged, tables))
                std::abort();
        }
    }
    return 0;
}
