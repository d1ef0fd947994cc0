#pragma once

#include "support/authfixture.h"

#include <QList>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSize>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <memory>

namespace marqen::documents {
class DocumentPrinter;
class DocumentSharer;
} // namespace marqen::documents

namespace marqen::startup {
class ServiceRegistry;
}

namespace marqen::test {

// The program's window over a fresh data folder on the test backend, offscreen, opened at a route.
class WindowFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    // The window goes before the services it binds to.
    void TearDown() override;

    // Runs before the root is prepared: where a fixture puts its stand-ins into the registry.
    virtual void prepareRegistry(startup::ServiceRegistry &) {}
    // The platform's printer and share sheet give way to stand-ins, and the document service to one that uses them.
    static void useDocumentStandIns(startup::ServiceRegistry &registry,
                                    std::shared_ptr<documents::DocumentPrinter> printer,
                                    std::shared_ptr<documents::DocumentSharer> sharer);

    void open(const QString &route, const QVariantMap &args, QSize size, bool guard = true);

    // Every shown item of the window's scene with this name, depth first (pages the stack made are not QObject
    // children, so the scene is walked, not the object tree).
    static void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> &found);
    // The first shown item with this name under `item`, or null.
    static QQuickItem *find(QQuickItem *item, const QString &name);
    [[nodiscard]] QList<QQuickItem *> shownItems(const QString &name) const;
    [[nodiscard]] bool isShown(const QString &name) const { return !shownItems(name).isEmpty(); }
    // The first shown item with this name, waiting for it; null when none came in time.
    QQuickItem *shown(const QString &name, int timeoutMs = 5000);
    // With MARQEN_SCREEN_GRABS set to a folder, the window as it is now goes there as NAME-LANG-THEME.png in both
    // languages and both looks, so what the screenshot mode cannot reach (a dialog, a page over a tab) can be
    // looked at. The window is left in Arabic and the light look.
    void grab(const QString &name);

    QTemporaryDir m_dir;
    std::unique_ptr<AppInstance> m_app;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
    // Every warning the QML engine gave since the window was opened (they are printed as well).
    QStringList m_qmlWarnings;
};

} // namespace marqen::test
