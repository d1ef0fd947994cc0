#pragma once

#include <QSize>
#include <QString>
#include <QVariantMap>

class QQmlApplicationEngine;
class QQuickWindow;

namespace marqen::startup {
class ServiceRegistry;
}

namespace marqen::app {

// How the window starts.
struct RootOptions
{
    QString initialRoute = QStringLiteral("/");
    QVariantMap initialArgs;
    bool visible = true;
    // Logical pixels; empty keeps the window's own size.
    QSize size;
    // Off for a rendered screenshot: the route is shown as asked.
    bool guard = true;
    // An empty window instead of the program's: what start-up costs without any screen (benchmarks).
    bool emptyWindow = false;
};

// What the window's QML needs beyond the services start-up registered: the navigator. Call once, after
// AppBinding, before loading the root.
void prepareRoot(startup::ServiceRegistry &registry);

// Loads MarqenApp into `engine`, with Qt's own texts following the program's language. The window, or nullptr
// when the root could not be created.
QQuickWindow *loadRoot(QQmlApplicationEngine &engine, startup::ServiceRegistry &registry, const RootOptions &options);

} // namespace marqen::app
