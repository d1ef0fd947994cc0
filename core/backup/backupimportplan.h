#pragma once

#include "core/backup/legacyconverter.h"
#include "core/ledger/ledgerdocument.h"

#include <QString>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marqen::backup {

// A backup file (current or older layout) parsed, converted and validated completely, ready to be written into an
// empty ledger in one transaction. Every refusal is a FormatError with the message shown to the user.
class BackupImportPlan
{
public:
    using Json = nlohmann::ordered_json;

    // Decodes the text strictly (malformed JSON, duplicated member names, nesting deeper than a backup has and
    // files over the size limit are refused) and parses it. `account`: the signed-in user's id, or none.
    [[nodiscard]] static BackupImportPlan parse(std::string_view text, const std::optional<QString> &account);
    // Texts held in a std::string or a literal would otherwise match both overloads (a JSON value is constructible
    // from text).
    [[nodiscard]] static BackupImportPlan parse(const std::string &text, const std::optional<QString> &account)
    {
        return parse(std::string_view(text), account);
    }
    [[nodiscard]] static BackupImportPlan parse(const char *text, const std::optional<QString> &account)
    {
        return parse(std::string_view(text), account);
    }
    // The same from an already decoded root object.
    [[nodiscard]] static BackupImportPlan parse(const Json &root, const std::optional<QString> &account);

    void validate() const { m_document.validate(); }
    // Older-layout product photos recompressed as WebP (one after another, off the event loop); nothing for a
    // current-layout file.
    void prepareLegacyImages();
    // The same without blocking the event loop: each photo is compressed on a worker thread and awaited, and
    // `progress` hears (converted, total) before the first and after each photo. The plan must outlive the task.
    QCoro::Task<> prepareLegacyImagesAsync(std::function<void(int converted, int total)> progress = {});
    // Older-layout photos still to convert.
    [[nodiscard]] int pendingLegacyImages() const { return int(m_legacyImages.size()); }

    // The decoded root object, unchanged.
    [[nodiscard]] const Json &source() const { return m_source; }
    [[nodiscard]] const ledger::LedgerDocument &document() const { return m_document; }
    // One array of rows per table of the snapshot table list, in that order, keyed by table name.
    [[nodiscard]] const Json &tables() const { return m_document.tables(); }
    [[nodiscard]] const std::vector<QString> &notes() const { return m_notes; }
    [[nodiscard]] const Json &businessProfile() const { return m_document.businessProfile(); }
    [[nodiscard]] bool isLegacy() const { return m_legacy; }

    // Name-based UUID of the source's JSON text; identifies the file in the import archive.
    [[nodiscard]] std::string identity() const;
    // That JSON text, as kept in the import archive.
    [[nodiscard]] std::string sourceText() const;
    [[nodiscard]] std::int64_t balanceMinor() const { return m_document.balanceMinor(); }
    [[nodiscard]] std::size_t count(std::string_view table) const { return m_document.count(table); }

private:
    BackupImportPlan(Json source, ledger::LedgerDocument document, std::vector<QString> notes, bool legacy);
    void storeLegacyImages(std::vector<std::pair<std::size_t, std::string>> converted);

    Json m_source;
    ledger::LedgerDocument m_document;
    std::vector<QString> m_notes;
    bool m_legacy = false;
    std::vector<LegacyConversion::Image> m_legacyImages;
};

} // namespace marqen::backup
