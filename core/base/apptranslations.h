#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace marqen::base {

// The table of shared interface texts looked up by key, in Arabic and English: one BilingualText table, like
// every other words table of the program, served under the locale names below.
// Tables are named "ar_EG", "ar", "en_US" and "en"; the two Arabic names hold the same texts, as do the
// two English ones, and every table has the same keys in the same order.
class AppTranslations final
{
public:
    AppTranslations() = delete;

    // The language used when the current one has no table or no text for a key.
    [[nodiscard]] static QString fallbackLocale();
    // Table names, in the order the lookup tries them.
    [[nodiscard]] static QStringList localeNames();
    // Keys of the named table in table order; empty when there is no table of that exact name.
    [[nodiscard]] static QStringList keys(const QString &localeName);
    // The text of a key in the table of that exact name, without any fallback.
    [[nodiscard]] static std::optional<QString> find(const QString &localeName, const QString &key);

    // The text screens show for a key in the given locale ("ar", "en", "ar_EG", …): the table of the
    // locale's language (table names compared by their part before "_"), then English, then the key itself.
    [[nodiscard]] static QString text(const QString &key, const QString &locale);
};

} // namespace marqen::base
