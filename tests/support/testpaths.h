#pragma once

#include <QString>

namespace marqen::test {

// Folders of this checkout and its build. They are compiled into one file only, so that every other test file
// compiles the same in any clone and ccache serves it to the next checkout.
[[nodiscard]] QString fixturesDir();
[[nodiscard]] QString repositoryRoot();
// The build's QML import folder and the design kit's gallery page (only with the program built).
[[nodiscard]] QString qmlImportDir();
[[nodiscard]] QString galleryQml();

} // namespace marqen::test
