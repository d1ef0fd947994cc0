#pragma once

#include <QString>
#include <QVariantMap>

#include <span>

namespace marqen::app {

// One word of a screen: its key, the Arabic the screens are written in, and what it reads like in the English
// interface.
struct BilingualText
{
    const char *key;
    const char *arabic;
    const char *english;
};

// The text of `key` in one language; the key itself when the table has no such key.
[[nodiscard]] QString bilingualText(std::span<const BilingualText> table, const QString &key, bool arabic);
// Every key of the table with its text in one language: what QML reads as `t.some_key`.
[[nodiscard]] QVariantMap bilingualTexts(std::span<const BilingualText> table, bool arabic);

} // namespace marqen::app
