#include "core/documents/printwords.h"

#include "core/documents/documentprinter.h"

#include <cmath>

namespace marqen::documents::PrintWords {

namespace {

// Printer names and the spooler's reasons read left to right inside Arabic sentences.
QString isolated(const QString &text)
{
    return QChar(0x2068) + text + QChar(0x2069);
}

bool near(qreal value, qreal target)
{
    return std::abs(value - target) <= 1.0;
}

} // namespace

QString failed(const PrintError &error, bool arabic)
{
    const QString reason = QString::fromUtf8(error.what());
    return arabic ? QStringLiteral("تعذرت الطباعة على «%1»: %2").arg(isolated(error.printerName()), isolated(reason))
                  : QStringLiteral("Could not print on “%1”: %2").arg(error.printerName(), reason);
}

QString sent(const QString &printerName, bool arabic)
{
    return arabic ? QStringLiteral("أُرسل المستند إلى «%1»").arg(isolated(printerName))
                  : QStringLiteral("Sent to “%1”").arg(printerName);
}

QString unavailable(const QString &printerId, bool arabic)
{
    return arabic ? QStringLiteral("الطابعة المحفوظة «%1» لم تعد مثبتة على هذا الجهاز. اختر طابعة أخرى.")
                        .arg(isolated(printerId))
                  : QStringLiteral("The saved printer “%1” is no longer installed on this computer. Choose another "
                                   "printer.")
                        .arg(printerId);
}

QString paper(QSizeF millimetres, bool arabic)
{
    const QString mm = arabic ? QStringLiteral(" مم") : QStringLiteral(" mm");
    if (near(millimetres.width(), 210) && near(millimetres.height(), 297))
        return QStringLiteral("A4");
    if (near(millimetres.width(), 58))
        return QStringLiteral("58") + mm;
    if (near(millimetres.width(), 80))
        return QStringLiteral("80") + mm;
    return QStringLiteral("%1 × %2").arg(std::lround(millimetres.width())).arg(std::lround(millimetres.height())) + mm;
}

} // namespace marqen::documents::PrintWords
