#pragma once

#include <QString>

#include <optional>

namespace marqen::base {

// The words of the storage faults of the ledger, in both languages, keyed by the code the fault's message carries
// ("DISK_FULL", …). The data layer raises the Arabic words followed by the code in brackets; whatever shows a
// message to the owner puts the words of the interface's language in their place.
class StorageFaultTexts final
{
public:
    StorageFaultTexts() = delete;

    [[nodiscard]] static std::optional<QString> arabic(const QString &code);
    [[nodiscard]] static std::optional<QString> english(const QString &code);
    // The code of the first storage fault a message carries.
    [[nodiscard]] static std::optional<QString> codeIn(const QString &text);
    // `text` with a fault's words and code (or SQLite's own text of the same fault) replaced by the fault's words in
    // one language; other texts unchanged.
    [[nodiscard]] static QString inLanguage(const QString &text, bool arabic);
};

} // namespace marqen::base
