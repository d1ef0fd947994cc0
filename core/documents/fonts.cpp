/*
 * Registers the two bundled Cairo faces from Qt resources with the application font database and
 * reports whether both loaded.
 */
#include "core/documents/fonts.h"

#include <QFontDatabase>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcFonts, "marqen.fonts")

namespace marqen::documents {

bool loadInterfaceFont()
{
    bool ok = true;
    // Both faces are tried even after one fails, so the log names each file that could not be
    // loaded.
    for (const char *path : {":/assets/fonts/Cairo.ttf", ":/assets/fonts/Cairo-Bold.ttf"}) {
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(path));
        // A face counts only if registration succeeded and the reported families include
        // kInterfaceFontFamily.
        if (id < 0 || !QFontDatabase::applicationFontFamilies(id).contains(kInterfaceFontFamily)) {
            qCWarning(lcFonts) << "Could not load" << path;
            ok = false;
        }
    }
    return ok;
}

} // namespace marqen::documents
