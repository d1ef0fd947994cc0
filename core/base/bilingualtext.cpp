/*
 * Picks one language's text out of BilingualText rows, either from a single row or by key in a
 * table. Key lookups scan in order, and the first matching row wins.
 */
#include "core/base/bilingualtext.h"

namespace marqen::base {

QString bilingualText(const BilingualText &row, bool arabic)
{
    return QString::fromUtf8(arabic ? row.arabic : row.english);
}

std::optional<QString> findBilingualText(std::span<const BilingualText> table, const QString &key, bool arabic)
{
    for (const BilingualText &row : table) {
        // Linear scan comparing against the key read as Latin-1; a table with no such key gives
        // nullopt.
        if (key == QLatin1String(row.key))
            return bilingualText(row, arabic);
    }
    return std::nullopt;
}

QString bilingualText(std::span<const BilingualText> table, const QString &key, bool arabic)
{
    return findBilingualText(table, key, arabic).value_or(key);
}

QVariantMap bilingualTexts(std::span<const BilingualText> table, bool arabic)
{
    QVariantMap texts;
    // A repeated key keeps its first row, as the single lookup does.
    for (const BilingualText &row : table) {
        const QString key = QString::fromLatin1(row.key);
        if (!texts.contains(key))
            texts.insert(key, bilingualText(row, arabic));
    }
    return texts;
}

} // namespace marqen::base
