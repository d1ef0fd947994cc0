#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>
#include <span>

namespace marqen::base {

// One word of the program: its key, the Arabic the screens and documents are written in, and what it reads like
// in English. Every area, and the libraries below them, keep their words in tables of these.
struct BilingualText
{
    const char *key;
    const char *arabic;
    const char *english;
};

// The row's text in one language.
[[nodiscard]] QString bilingualText(const BilingualText &row, bool arabic);
// The text of `key` in one language; the key itself when the table has no such key.
[[nodiscard]] QString bilingualText(std::span<const BilingualText> table, const QString &key, bool arabic);
// The same, or nothing when the table has no such key.
[[nodiscard]] std::optional<QString> findBilingualText(std::span<const BilingualText> table, const QString &key,
                                                       bool arabic);
// Every key of the table with its text in one language: what QML reads as `t.some_key`.
[[nodiscard]] QVariantMap bilingualTexts(std::span<const BilingualText> table, bool arabic);

} // namespace marqen::base
