#include "core/base/storagefaulttexts.h"

namespace marqen::base {

namespace {

struct Words
{
    const char *code;
    const char *arabic;
    const char *english;
};

constexpr Words kWords[] = {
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

constexpr Raw kRaw[] = {
    {"database or disk is full", "DISK_FULL"},
    {"attempt to write a readonly database", "READ_ONLY"},
    {"database is locked", "LEDGER_LOCKED"},
    {"database disk image is malformed", "LEDGER_DAMAGED"},
    {"file is not a database", "LEDGER_DAMAGED"},
    {"disk I/O error", "STORAGE_ERROR"},
    {"unable to open database file", "STORAGE_ERROR"},
};

const Words *find(const QString &code)
{
    for (const Words &words : kWords)
        if (code == QLatin1String(words.code))
            return &words;
    return nullptr;
}

QString marker(const Words &words)
{
    return QStringLiteral(" (") + QLatin1String(words.code) + QLatin1Char(')');
}

} // namespace

std::optional<QString> StorageFaultTexts::arabic(const QString &code)
{
    const Words *words = find(code);
    return words ? std::optional<QString>(QString::fromUtf8(words->arabic)) : std::nullopt;
}

std::optional<QString> StorageFaultTexts::english(const QString &code)
{
    const Words *words = find(code);
    return words ? std::optional<QString>(QString::fromUtf8(words->english)) : std::nullopt;
}

std::optional<QString> StorageFaultTexts::codeIn(const QString &text)
{
    for (const Words &words : kWords)
        if (text.contains(marker(words)))
            return QString::fromLatin1(words.code);
    for (const Raw &raw : kRaw)
        if (text.contains(QLatin1String(raw.sqlite)))
            return QString::fromLatin1(raw.code);
    return std::nullopt;
}

QString StorageFaultTexts::inLanguage(const QString &text, bool arabic)
{
    for (const Words &words : kWords) {
        const QString code = marker(words);
        if (!text.contains(code))
            continue;
        const QString raised = QString::fromUtf8(words.arabic) + code;
        const QString shown = QString::fromUtf8(arabic ? words.arabic : words.english);
        QString result = text;
        if (result.contains(raised))
            return result.replace(raised, shown);
        return result.replace(code, QString());
    }
    for (const Raw &raw : kRaw) {
        const QString sqlite = QString::fromLatin1(raw.sqlite);
        if (!text.contains(sqlite))
            continue;
        const Words *words = find(QString::fromLatin1(raw.code));
        QString result = text;
        return result.replace(sqlite, QString::fromUtf8(arabic ? words->arabic : words->english));
    }
    return text;
}

} // namespace marqen::base
