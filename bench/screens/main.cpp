// The customers list and the home overview on the benchmark ledger (5,000 customers, 50,000 invoices, 100,000
// payments), rendered offscreen by the software renderer in a 1280x800 window.
//
// Redraw: from calling AppDao::addPayment until the page's account data has received every query's new result,
// its view model has recomputed and a frame of the page has been drawn. Reference, in the same run: an
// AccountData alone from the same write to its complete state (what every page needs anyway). Medians.
// Scrolling: the narrow customers list (390x844) with 180 cards loaded, scrolled 30 pixels per frame; each frame
// is polished, synchronised and rendered by the software renderer (window grab), and its time recorded.

#include "app/approot.h"
#include "app/shell/navigator.h"
#include "core/base/waitfor.h"
#include "core/documents/fonts.h"
#include "core/ledger/appdao.h"
#include "core/ledger/databaseservice.h"
#include "features/accounts/accountdata.h"
#include "startup/bindings.h"
#include "startup/initservices.h"
#include "startup/serviceregistry.h"

#include <QFont>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <vector>

#include "../common/benchledger.h"

namespace {

using Clock = std::chrono::steady_clock;
using marqen::accounts::AccountData;

// Each side gets one unmeasured warm-up round before these measured rounds.
constexpr int kRounds = 5;
constexpr int kScrollFrames = 240;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    // Index is floor(p * n) clamped to n - 1: for 5 rounds and p = 0.5 it is 2, the true median;
    // for 240 frames and p = 0.95 it is 228; v must not be empty.
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

// Throws what after 600 s; done is checked before each pass of the event loop.
void spinUntil(const std::function<bool()> &done, const char *what)
{
    const auto start = Clock::now();
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (msSince(start) > 600000)
            throw std::runtime_error(what);
    }
}

QQuickItem *findItem(QQuickItem *item, const QString &name)
{
    if (item->objectName() == name && item->isVisible())
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// Every list and the balances answer a write once each.
constexpr int kDeliveriesPerWrite = 5;

struct Page
{
    QQmlApplicationEngine engine;
    QQuickWindow *window = nullptr;
    QQuickItem *view = nullptr;
};

// Returns only after the view exists, its session has stopped loading without failing, and one
// frame has been drawn, so main's first-load timing covers all of that.
void openPage(Page &page, marqen::startup::ServiceRegistry &registry, const QString &route, const QString &viewName,
              QSize size)
{
    marqen::app::RootOptions options;
    options.initialRoute = route;
    options.guard = false;
    options.size = size;
    page.window = marqen::app::loadRoot(page.engine, registry, options);
    if (!page.window)
        throw std::runtime_error("the window did not load");
    spinUntil([&] { return (page.view = findItem(page.window->contentItem(), viewName)) != nullptr; }, "no view");
    auto *session = page.view->property("session").value<QObject *>();
    spinUntil([&] { return !session->property("loading").toBool(); }, "the page's data did not load");
    if (session->property("failed").toBool())
        throw std::runtime_error("the page's data failed");
    QCoreApplication::processEvents();
    page.window->grabWindow();
}

// The revision is read before the write; the timing spans the write, kDeliveriesPerWrite revision
// increments, the last delivery's processing and a grabbed frame.
double redrawRound(Page &page, marqen::ledger::AppDao &dao, const QString &customer, int key)
{
    auto *session = page.view->property("session").value<QObject *>();
    const int revision = session->property("revision").toInt();
    const auto start = Clock::now();
    // Amount and reference both derive from key, which grows every round, so each write is a
    // distinct payment.
    marqen::waitFor(dao.addPayment(1000 + key, customer, QStringLiteral("screens-%1").arg(key), std::nullopt,
                                   QDateTime::currentDateTime()));
    spinUntil([&] { return session->property("revision").toInt() >= revision + kDeliveriesPerWrite; },
              "the page did not see the write");
    // The view model's redraw of the last delivery, then the frame.
    QCoreApplication::processEvents();
    page.window->grabWindow();
    return msSince(start);
}

// The same write against a standalone AccountData; deliveries is incremented by main's changed
// connection, and reading dues is part of the time.
double referenceRound(AccountData &data, int &deliveries, marqen::ledger::AppDao &dao, const QString &customer,
                      int key)
{
    const int before = deliveries;
    const auto start = Clock::now();
    marqen::waitFor(dao.addPayment(1000 + key, customer, QStringLiteral("reference-%1").arg(key), std::nullopt,
                                   QDateTime::currentDateTime()));
    spinUntil([&] { return deliveries >= before + kDeliveriesPerWrite; }, "the data did not see the write");
    const auto dues = data.dues();
    // Empty dues throw, ending the run.
    if (dues.empty())
        throw std::runtime_error("no dues");
    return msSince(start);
}

} // namespace

int main(int argc, char **argv)
{
    // Each line as soon as it is measured.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // Both are forced regardless of the environment, so every frame goes through the offscreen
    // software renderer.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
#ifndef NDEBUG
    std::puts("warning: built without NDEBUG; build the tree as Release or RelWithDebInfo for meaningful timings");
#endif
    // The interface font is applied only when it loads; otherwise the default font stays.
    if (marqen::documents::loadInterfaceFont()) {
        QFont font(marqen::documents::kInterfaceFontFamily);
        font.setPixelSize(14);
        QGuiApplication::setFont(font);
    }
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);

    QTemporaryDir dir;
    auto &registry = marqen::startup::ServiceRegistry::global();
    marqen::startup::StartupOptions startup;
    startup.dataDirectory = dir.path();
    // Background work stays off so that only the benchmark's own writes produce deliveries.
    startup.startBackgroundWork = false;
    marqen::waitFor(marqen::startup::initServices(registry, startup));
    marqen::startup::AppBinding::dependencies(registry, startup);
    auto &database = registry.get<marqen::ledger::DatabaseService>();
    auto started = Clock::now();
    // Generation is timed and reported apart from every measurement.
    const marqen::bench::Ledger ledger = marqen::bench::generate(*database.db());
    std::printf("screens: generated %d customers, %d invoices, %d payments in %.1f s\n", marqen::bench::kCustomers,
                marqen::bench::kInvoices, marqen::bench::kPayments, msSince(started) / 1000);
    marqen::ledger::AppDao &dao = database.dao();
    marqen::app::prepareRoot(registry);

    int key = 0;
    // Steps through planCustomers 53 at a time, wrapping: with 1,000 entries, keys 0, 1 and 2 pick
    // 0, 53 and 106; the list must not be empty.
    const auto customerAt = [&](int i) {
        return QString::fromStdString(ledger.planCustomers[static_cast<std::size_t>(i * 53) % ledger.planCustomers.size()]);
    };

    std::vector<double> reference;
    {
        // Scoped so the reference AccountData and its connection are gone before any page opens.
        AccountData data(database);
        int deliveries = 0;
        QObject::connect(&data, &AccountData::changed, [&] { ++deliveries; });
        spinUntil([&] { return !data.loading(); }, "the reference did not load");
        // Warm-up round, not recorded.
        referenceRound(data, deliveries, dao, customerAt(key), key);
        ++key;
        for (int i = 0; i < kRounds; ++i, ++key)
            reference.push_back(referenceRound(data, deliveries, dao, customerAt(key), key));
    }
    const double ref = percentile(reference, 0.5);
    std::printf("  reference, AccountData from addPayment to complete state with dues: %8.1f ms (median of %d)\n", ref,
                kRounds);

    const struct
    {
        const char *label;
        const char *route;
        const char *view;
    } pages[] = {{"customers list", "/customers", "customersListView"}, {"home overview", "/home", "homeOverviewView"}};
    for (const auto &p : pages) {
        Page page;
        started = Clock::now();
        openPage(page, registry, QString::fromLatin1(p.route), QString::fromLatin1(p.view), QSize(1280, 800));
        std::printf("  %s: first load and frame %.0f ms\n", p.label, msSince(started));
        // Warm-up round, not recorded.
        redrawRound(page, dao, customerAt(key), key);
        ++key;
        std::vector<double> rounds;
        for (int i = 0; i < kRounds; ++i, ++key)
            rounds.push_back(redrawRound(page, dao, customerAt(key), key));
        const double median = percentile(rounds, 0.5);
        // Met when the median is at most 1.5 times the reference median.
        std::printf("  %s, addPayment to the redrawn page: %8.1f ms (median of %d), %.2fx the reference "
                    "(target <= 1.5x) %s\n",
                    p.label, median, kRounds, median / ref, median / ref <= 1.5 ? "met" : "MISSED");
    }

    {
        Page page;
        openPage(page, registry, QStringLiteral("/customers"), QStringLiteral("customersListView"), QSize(390, 844));
        QObject *list = page.view->property("list").value<QObject *>();
        // Sets the list's page; the number of cards shown is read back from pager for the report.
        list->setProperty("page", 29);
        QQuickItem *flick = nullptr;
        spinUntil([&] { return (flick = findItem(page.window->contentItem(), QStringLiteral("customersNarrow"))); },
                  "no narrow list");
        page.window->grabWindow();
        // The largest contentY that keeps the list filled.
        const qreal limit = flick->property("contentHeight").toReal() - flick->height();
        std::vector<double> frames;
        qreal y = 0;
        qreal step = 30;
        // Bounces between the ends: with limit 1,000, y climbs 30 … 990, then 1,020 reverses the
        // step and gives 960; reaching 0 reverses it again and gives 60.
        for (int i = 0; i < kScrollFrames; ++i) {
            y += step;
            if (y >= limit || y <= 0) {
                step = -step;
                y += 2 * step;
            }
            // Each frame's time is setting contentY plus a synchronous grab, which polishes,
            // synchronises and renders.
            const auto frame = Clock::now();
            flick->setProperty("contentY", y);
            page.window->grabWindow();
            frames.push_back(msSince(frame));
        }
        const double p95 = percentile(frames, 0.95);
        std::printf("  scrolling the narrow customers list (%d cards, %d frames): median %.1f ms, 95th percentile "
                    "%.1f ms (target < 16 ms) %s\n",
                    list->property("pager").toMap().value(QStringLiteral("cardsShown")).toInt(), kScrollFrames,
                    percentile(frames, 0.5), p95, p95 < 16 ? "met" : "MISSED");
    }
    // Pages are destroyed by the end of each scope, before the services are cleared.
    registry.clear();
    return 0;
}
