// The Qt Quick embedder through its C interface, driven the way the host drives it: engine, view, frame
// callback, destroy. On Linux the offscreen platform stands in for the window system.

#include "app/embedder/marqenembedder.h"

#include "core/ledger/databaseservice.h"
#include "startup/serviceregistry.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using marqen::ledger::DatabaseService;
using marqen::startup::ServiceRegistry;

// Owns the argument strings and a parallel array of C pointers into them. The project it hands out
// borrows both, so it is valid only while this object lives unchanged.
struct Arguments
{
    // The pointers are taken after the strings have been moved into texts, so they refer to the
    // stored strings.
    explicit Arguments(std::vector<std::string> values) : texts(std::move(values))
    {
        for (const std::string &text : texts)
            pointers.push_back(text.c_str());
    }
    [[nodiscard]] MarqenProject project() const
    {
        // The argument count is the size of pointers and the argument array is pointers.data().
        return MarqenProject{"assets", "icudtl.dat", "marqenapp", static_cast<int>(pointers.size()),
                             pointers.data()};
    }
    std::vector<std::string> texts;
    std::vector<const char *> pointers;
};

// Serves Qt's events, as the host's message loop does, until done() holds; false when the limit passed.
template <typename Done>
bool serveEventsUntil(Done done)
{
    // A 20-second limit across all passes of the loop.
    QDeadlineTimer limit(20000);
    while (!done()) {
        if (limit.hasExpired())
            return false;
        // Each pass handles pending events for at most 50 ms, then checks done() again.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

class QtEmbedderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // An Arabic folder name: the arguments reach the application only if they are read as UTF-8.
        dataDir = dir.filePath(QStringLiteral("دفتر المحل"));
        // The folder is created by the test, so any ledger found in it shows the data-dir argument
        // was decoded correctly.
        ASSERT_TRUE(QDir().mkpath(dataDir));
    }

    [[nodiscard]] Arguments arguments() const
    {
        // A local backend address is given, so start-up has a backend setting.
        return Arguments({"--data-dir", dataDir.toStdString(), "--backend", "http://127.0.0.1:9"});
    }

    QTemporaryDir dir;
    QString dataDir;
};

TEST_F(QtEmbedderTest, UnknownOptionGivesNoEngine)
{
    const Arguments args({"--no-such-option"});
    const MarqenProject project = args.project();
    // A rejected option leaves nothing behind: no engine, no application object and no registered
    // database service.
    EXPECT_EQ(marqen_engine_create(&project), nullptr);
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
    EXPECT_FALSE(ServiceRegistry::global().isRegistered<DatabaseService>());
}

TEST_F(QtEmbedderTest, ViewOfNoSizeEndsTheEngineItWasGiven)
{
    const Arguments args = arguments();
    const MarqenProject project = args.project();
    MarqenEngine *engine = marqen_engine_create(&project);
    ASSERT_NE(engine, nullptr);
    ASSERT_TRUE(ServiceRegistry::global().isRegistered<DatabaseService>());
    // A zero width gives no controller and also tears down the engine passed in: its services and
    // the application object are gone afterwards.
    EXPECT_EQ(marqen_view_controller_create(0, 480, engine), nullptr);
    EXPECT_FALSE(ServiceRegistry::global().isRegistered<DatabaseService>());
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
}

TEST_F(QtEmbedderTest, StartsShowsOneFrameCallbackAndEnds)
{
    const Arguments args = arguments();
    const MarqenProject project = args.project();
    MarqenEngine *engine = marqen_engine_create(&project);
    ASSERT_NE(engine, nullptr);
    // The ledger opened under the Arabic folder shows that --data-dir reached the application
    // intact.
    const QString ledger = ServiceRegistry::global().get<DatabaseService>().db()->path();
    EXPECT_TRUE(ledger.startsWith(dataDir)) << ledger.toStdString();

    MarqenViewController *controller = marqen_view_controller_create(640, 480, engine);
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(marqen_view_controller_get_engine(controller), engine);
    void *view = marqen_view_controller_get_view_window(controller);
    ASSERT_NE(view, nullptr);

    // Takes the first top-level window; value(0) gives nullptr when there is none, which the next
    // assertion catches.
    auto *window = qobject_cast<QQuickWindow *>(QGuiApplication::topLevelWindows().value(0));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(reinterpret_cast<void *>(window->winId()), view);
    EXPECT_FALSE(window->isVisible()) << "the view shows itself before the host has placed it";
    const qreal ratio = window->devicePixelRatio();
    // The view was asked for in device pixels, and the window's size is in logical pixels: at a
    // ratio of 2 the window is 320 by 240.
    EXPECT_EQ(window->size(), QSize(qRound(640 / ratio), qRound(480 / ratio)));

    int frames = 0;
    // A lambda without captures converts to a plain function pointer; the frame counter goes in as
    // the user data.
    marqen_engine_set_next_frame_callback(
        engine, [](void *count) { ++*static_cast<int *>(count); }, &frames);
    EXPECT_EQ(frames, 0);
    // The forced redraw is what shows the window.
    marqen_view_controller_force_redraw(controller);
    EXPECT_TRUE(window->isVisible());
    ASSERT_TRUE(serveEventsUntil([&] { return frames > 0; })) << "no frame within the limit";

    // Once only, however many frames follow.
    int swaps = 0;
    // Counts swaps from here on, so the test can wait for a later frame without relying on the
    // callback.
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { ++swaps; });
    marqen_view_controller_force_redraw(controller);
    // A font reload between the redraw and the check must not make the callback fire again either.
    marqen_engine_reload_system_fonts(engine);
    ASSERT_TRUE(serveEventsUntil([&] { return swaps > 0; })) << "a forced redraw drew nothing";
    EXPECT_EQ(frames, 1);

    // The host's loop is no Qt event loop; objects deleted later must still go.
    QPointer<QObject> later = new QObject;
    later->deleteLater();
    EXPECT_TRUE(serveEventsUntil([&] { return later.isNull(); })) << "deleteLater() never took effect";

    intptr_t result = 0;
    EXPECT_EQ(marqen_view_controller_handle_top_level_message(controller, view, 0x1D, 0, 0, &result), 0);

    // Only the controller is destroyed; that also ends the engine, its services and the
    // application object.
    marqen_view_controller_destroy(controller);
    EXPECT_FALSE(ServiceRegistry::global().isRegistered<DatabaseService>());
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
}

} // namespace
