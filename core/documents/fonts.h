#pragma once

#include <QString>

namespace marqen::documents {

inline const QString kInterfaceFontFamily = QStringLiteral("Cairo");

// Registers the Cairo regular and bold faces from the program's resources; returns false (and logs) when they
// cannot be loaded. Needs a QGuiApplication.
bool loadInterfaceFont();

} // namespace marqen::documents
