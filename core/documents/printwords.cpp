/*
 * Builds the printing messages in Arabic or English. Each public function looks up a template by
 * key in a fixed table of text pairs, fills its %1 and %2 with a printer name or a reason, and
 * returns the text; paper instead names a page size from its millimetres.
 */
#include "core/documents/printwords.h"

#include "core/base/bilingualtext.h"
#include "core/documents/documentprinter.h"

#include <cmath>

namespace marqen::documents::PrintWords {

namespace {

// clang-format off
constexpr base::BilingualText kWords[] = {
    {"failed", "تعذرت الطباعة على «%1»: %2", "Could not print on “%1”: %2"},
    {"sent", "أُرسل المستند إلى «%1»", "Sent to “%1”"},
    {"unavailable", "الطابعة المحفوظة «%1» لم تعد مثبتة على هذا الجهاز. اختر طابعة أخرى.",
     "The saved printer “%1” is no longer installed on this computer. Choose another printer."},
    {"mm", " مم", " mm"},
};
// clang-format on

QString word(const char *key, bool arabic)
{
    return base::bilingualText(kWords, QLatin1String(key), arabic);
}

// Printer names and the spooler's reasons read left to right inside Arabic sentences; English needs no marks.
QString isolated(const QString &text, bool arabic)
{
    if (!arabic)
        return text;
    // Wraps the text in the Unicode first-strong isolate and pop-directional isolate marks.
    return QChar(0x2068) + text + QChar(0x2069);
}

bool near(qreal value, qreal target)
{
    // Allows 1 mm either way, so 57.6 or 210.9 still match.
    return std::abs(value - target) <= 1.0;
}

} // namespace

QString failed(const PrintError &error, bool arabic)
{
    // The printer's reason is read from what() as UTF-8.
    const QString reason = QString::fromUtf8(error.what());
    return word("failed", arabic).arg(isolated(error.printerName(), arabic), isolated(reason, arabic));
}

QString sent(const QString &printerName, bool arabic)
{
    return word("sent", arabic).arg(isolated(printerName, arabic));
}

QString unavailable(const QString &printerId, bool arabic)
{
    return word("unavailable", arabic).arg(isolated(printerId, arabic));
}

QString paper(QSizeF millimetres, bool arabic)
{
    const QString mm = word("mm", arabic);
    // A4 needs both sides to match. Rolls below are matched by width alone, so 58.3 × 300 gives
    // "58 mm".
    if (near(millimetres.width(), 210) && near(millimetres.height(), 297))
        return QStringLiteral("A4");
    if (near(millimetres.width(), 58))
        return QStringLiteral("58") + mm;
    if (near(millimetres.width(), 80))
        return QStringLiteral("80") + mm;
    // Any other size shows its rounded sides, so 148.4 × 210.6 gives "148 × 211 mm".
    return QStringLiteral("%1 × %2").arg(std::lround(millimetres.width())).arg(std::lround(millimetres.height())) + mm;
}

} // namespace marqen::documents::PrintWords
