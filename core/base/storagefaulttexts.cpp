/*
 * Converts between storage fault codes and their words in either language, and rewrites fault
 * messages into one language. kWords holds each fault's Arabic and English words keyed by its
 * code, and kRaw maps SQLite's own error texts onto those codes. Both codeIn and inLanguage look
 * first for a " (CODE)" marker built by marker() and only then for a raw SQLite text. The first
 * entry found in table order wins.
 */
#include "core/base/storagefaulttexts.h"

#include "core/base/bilingualtext.h"

namespace marqen::base {

namespace {

// Keyed by the fault's code.
constexpr BilingualText kWords[] = {
    {"LEDGER_DAMAGED", "ملف الدفتر تالف ولا يمكن قراءته.", "The ledger file is damaged and cannot be read."},
    {"DISK_FULL", "امتلأت مساحة القرص؛ لم يُحفظ التغيير. أفرغ بعض المساحة ثم أعد المحاولة.",
     "The disk is full; the change was not saved. Free some space and try again."},
    {"READ_ONLY", "مجلد البيانات للقراءة فقط؛ لم يُحفظ التغيير. اسمح بالكتابة فيه ثم أعد المحاولة.",
     "The data folder is read-only; the change was not saved. Allow writing to it and try again."},
    {"LEDGER_LOCKED", "ملف الدفتر مفتوح في برنامج آخر؛ لم يُحفظ التغيير. أغلق ذلك البرنامج ثم أعد المحاولة.",
     "Another program has the ledger file open; the change was not saved. Close that program and try again."},
    {"FOLDER_GONE", "مجلد البيانات لم يعد موجودًا؛ لم يُحفظ التغيير. أعد توصيل القرص أو أعد تشغيل البرنامج.",
     "The data folder is gone; the change was not saved. Reconnect the drive or restart the program."},
    {"STORAGE_ERROR", "تعذرت القراءة من ملف الدفتر أو الكتابة فيه؛ لم يُحفظ التغيير.",
     "The ledger file could not be read or written; the change was not saved."},
};

// SQLite's own texts of the same faults, for a failure that reached the owner without passing through the ledger's
// translation (a statement inside a transaction that ran out of room, a read).
struct Raw
{
    const char *sqlite;
    const char *code;
};

// Several SQLite texts can lead to one code. When a message holds more than one of them, table
// order decides which one counts.
constexpr Raw kRaw[] = {
    {"database or disk is full", "DISK_FULL"},
    {"attempt to write a readonly database", "READ_ONLY"},
    {"database is locked", "LEDGER_LOCKED"},
    {"database disk image is malformed", "LEDGER_DAMAGED"},
    {"file is not a database", "LEDGER_DAMAGED"},
    {"disk I/O error", "STORAGE_ERROR"},
    {"unable to open database file", "STORAGE_ERROR"},
};

// For example " (DISK_FULL)", with the leading space, as it follows the words in a raised message.
QString marker(const BilingualText &words)
{
    return QStringLiteral(" (") + QLatin1String(words.key) + QLatin1Char(')');
}

} // namespace

std::optional<QString> StorageFaultTexts::arabic(const QString &code)
{
    return findBilingualText(kWords, code, true);
}

std::optional<QString> StorageFaultTexts::english(const QString &code)
{
    return findBilingualText(kWords, code, false);
}

std::optional<QString> StorageFaultTexts::codeIn(const QString &text)
{
    // A marker from kWords is preferred over a raw SQLite text, even when the raw text comes
    // earlier in the message.
    for (const BilingualText &words : kWords)
        if (text.contains(marker(words)))
            return QString::fromLatin1(words.key);
    for (const Raw &raw : kRaw)
        if (text.contains(QLatin1String(raw.sqlite)))
            return QString::fromLatin1(raw.code);
    return std::nullopt;
}

QString StorageFaultTexts::inLanguage(const QString &text, bool arabic)
{
    for (const BilingualText &words : kWords) {
        const QString code = marker(words);
        if (!text.contains(code))
            continue;
        // The form the data layer raises: the Arabic words followed directly by their marker.
        const QString raised = QString::fromUtf8(words.arabic) + code;
        const QString shown = bilingualText(kWords, QLatin1String(words.key), arabic);
        QString result = text;
        // When the raised form is present, every occurrence of it becomes the words in the
        // requested language. When only the marker is there, the marker is removed and the text
        // around it is left as it is.
        if (result.contains(raised))
            return result.replace(raised, shown);
        return result.replace(code, QString());
    }
    for (const Raw &raw : kRaw) {
        const QString sqlite = QString::fromLatin1(raw.sqlite);
        if (!text.contains(sqlite))
            continue;
        QString result = text;
        // A raw SQLite text becomes the fault's words in the requested language. No code marker is
        // added.
        return result.replace(sqlite, bilingualText(kWords, QString::fromLatin1(raw.code), arabic));
    }
    return text;
}

} // namespace marqen::base
