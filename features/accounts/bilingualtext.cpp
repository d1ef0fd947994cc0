/*
 * Looks up words in a bilingual table by key, in Arabic or English, one at a time or as a whole
 * map.
 */
#include "features/accounts/bilingualtext.h"

namespace marqen::app {

QString bilingualText(std::span<const BilingualText> table, const QString &key, bool arabic)
{
    for (const BilingualText &row : table) {
        if (key == QLatin1String(row.key))
            return QString::fromUtf8(arabic ? row.arabic : row.english);
    }
    // An unknown key comes back as itself, so a missing row shows its key, not blank text.
    return key;
}

QVariantMap bilingualTexts(std::span<const BilingualText> table, bool arabic)
{
    QVariantMap texts;
    for (const BilingualText &row : table)
        texts.insert(QString::fromLatin1(row.key), QString::fromUtf8(arabic ? row.arabic : row.english));
    return texts;
}

} // namespace marqen::app
