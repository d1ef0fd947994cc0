/*
 * Returns paths compiled in as macros; the repository root is two folders above the fixtures
 * folder, and an unset optional macro gives an empty string.
 */
#include "support/testpaths.h"

#include <QDir>

namespace marqen::test {

QString fixturesDir()
{
    return QStringLiteral(MARQEN_FIXTURES_DIR);
}

QString repositoryRoot()
{
    return QDir::cleanPath(fixturesDir() + QStringLiteral("/../.."));
}

QString qmlImportDir()
{
#ifdef MARQEN_QML_IMPORT_DIR
    return QStringLiteral(MARQEN_QML_IMPORT_DIR);
#else
    return {};
#endif
}

QString galleryQml()
{
#ifdef MARQEN_GALLERY_QML
    return QStringLiteral(MARQEN_GALLERY_QML);
#else
    return {};
#endif
}

} // namespace marqen::test
