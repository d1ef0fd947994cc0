// The invoice form with 20 lines, typed into. Ours: from a key press in a line's price field until the window has
// been drawn again with the new plan preview (monthly amount and schedule). Reference, in the same run: computing
// the plan alone from the form's current figures. Reported: medians, 95th percentiles and their ratio. Targets: the
// redraw within 2x of the plan alone, and its 95th percentile under 16 ms (one frame).

#include "app/approot.h"
#include "app/shell/navigator.h"
#include "core/base/waitfor.h"
#include "core/ledger/databaseservice.h"
#include "features/customers/customerrepository.h"
#include "features/invoices/invoiceformcontroller.h"
#include "startup/bindings.h"
#include "startup/initservices.h"
#include "startup/serviceregistry.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The form gets this many lines, and the price field of the last one, named with index kLines - 1,
// is the one typed into.
constexpr int kLines = 20;
// The first kWarmUp iterations run the full press-and-draw cycle but are dropped, so only kSamples
// timings reach the percentiles.
constexpr int kWarmUp = 20;
constexpr int kSamples = 300;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes the samples by value so sorting leaves the caller's vector in order; the index is floor(p
// * (n - 1)), e.g. n = 300 gives 149 for p = 0.5 and 284 for p = 0.95; v must not be empty.
double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1));
    return v[index];
}

// Checks done, then runs the event loop for up to 20 ms per pass; returns false once more than
// timeoutMs (20 s by default) has passed without done turning true.
bool waitUntil(const std::function<bool()> &done, int timeoutMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Depth-first search in child order; only a visible item can match, but the children of hidden
// items are still searched, and the first match wins.
QQuickItem *find(QQuickItem *item, const QString &name)
{
    if (item->objectName() == name && item->isVisible())
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = find(child, name))
            return found;
    }
    return nullptr;
}

// sendEvent delivers the press and release synchronously to the window, which routes them to the
// focused item; text carries the typed character and stays empty for Backspace.
void press(QQuickWindow *window, int key, const QString &text)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(window, &down);
    QCoreApplication::sendEvent(window, &up);
}

} // namespace

int main(int argc, char **argv)
{
    // Offscreen only when the caller has not chosen a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    auto &registry = marqen::startup::ServiceRegistry::global();
    marqen::startup::StartupOptions startup;
    startup.dataDirectory = dir.path();
    // The services need the temporary data directory, and the customer below is created through
    // the registry's DatabaseService, so they are initialised first.
    marqen::waitFor(marqen::startup::initServices(registry, startup));
    marqen::startup::AppBinding::dependencies(registry, startup);
    // The new customer's id becomes the customer_id argument of the invoice creation route, so the
    // form opens with a customer chosen.
    const QString customer = marqen::waitFor(
        marqen::customers::CustomerRepository(registry.get<marqen::ledger::DatabaseService>())
            .create(QStringLiteral("عميل"), std::nullopt, std::nullopt));

    int code = 0;
    {
        marqen::app::prepareRoot(registry);
        QQmlApplicationEngine engine;
        marqen::app::RootOptions root;
        root.initialRoute = QStringLiteral("/invoices/create");
        root.initialArgs = {{QStringLiteral("customer_id"), customer}};
        root.guard = false;
        root.size = QSize(1280, 800);
        QQuickWindow *window = marqen::app::loadRoot(engine, registry, root);
        QQuickItem *page = nullptr;
        // page is assigned inside the predicate; on a missing window or a timeout the registry is
        // cleared before returning 1.
        if (!window || !waitUntil([&] { return (page = find(window->contentItem(), QStringLiteral("invoiceForm"))); })) {
            std::fprintf(stderr, "bench_screens_invoiceform: the invoice form did not open\n");
            registry.clear();
            return 1;
        }
        auto *form = page->property("form").value<marqen::invoices::InvoiceFormController *>();
        // Each line gets a name and the figures "1" and "10" through the controller, not by
        // typing.
        for (int i = 0; i < kLines; ++i) {
            form->addNewItem();
            form->editItem(i, QStringLiteral("Item %1").arg(i + 1), QStringLiteral("1"), QStringLiteral("10"));
        }
        window->requestActivate();
        QQuickItem *price = nullptr;
        // The result of the wait is not used; the null check below decides.
        waitUntil([&] { return (price = find(window->contentItem(), QStringLiteral("linePrice%1Input").arg(kLines - 1))); });
        if (!price) {
            std::fprintf(stderr, "bench_screens_invoiceform: no price field\n");
            registry.clear();
            return 1;
        }
        // Sets the field to "10" directly so the digit-and-backspace cycle starts from a known
        // text.
        price->setProperty("text", QStringLiteral("10"));
        price->forceActiveFocus();
        // Key events go to the focused item, so focus is awaited before the first press; the
        // wait's result is not checked.
        waitUntil([&] { return price->hasActiveFocus(); }, 5000);

        std::vector<double> redraw;
        std::vector<double> planOnly;
        for (int i = 0; i < kWarmUp + kSamples; ++i) {
            // "10" → "105" → "10": every key changes the total, so the plan and its preview change too.
            const bool typeDigit = i % 2 == 0;
            // Kept to prove that the press reached the plan.
            const qint64 before = form->monthlyInstallmentMinor();
            const auto start = Clock::now();
            if (typeDigit)
                press(window, Qt::Key_5, QStringLiteral("5"));
            else
                press(window, Qt::Key_Backspace, QString());
            // grabWindow renders a frame synchronously, so drawn covers the key handling, the plan
            // update and the redraw.
            window->grabWindow();
            const double drawn = msSince(start);
            // An unchanged installment stops the loop with code 1, and nothing is reported.
            if (form->monthlyInstallmentMinor() == before) {
                std::fprintf(stderr, "bench_screens_invoiceform: the key press did not reach the plan\n");
                code = 1;
                break;
            }
            // The reference: the plan computed again from the form's current figures, outside the
            // press and draw.
            const auto planStart = Clock::now();
            const auto amounts = form->planAmounts();
            const double computed = msSince(planStart);
            // An empty plan marks failure but lets the loop continue.
            if (amounts.empty())
                code = 1;
            if (i >= kWarmUp) {
                redraw.push_back(drawn);
                planOnly.push_back(computed);
            }
        }
        if (code == 0) {
            const double redrawP50 = percentile(redraw, 0.5);
            const double redrawP95 = percentile(redraw, 0.95);
            const double planP50 = percentile(planOnly, 0.5);
            const double planP95 = percentile(planOnly, 0.95);
            std::printf("invoice form, %d lines: key press to redrawn plan p50 %.3f ms, p95 %.3f ms "
                        "(target p95 < 16 ms)\n",
                        kLines, redrawP50, redrawP95);
            // The ratio falls back to 0 when the plan's p95 is zero.
            std::printf("  plan alone: p50 %.4f ms, p95 %.4f ms; ratio p95 %.1fx\n", planP50, planP95,
                        planP95 > 0 ? redrawP95 / planP95 : 0.0);
        }
    }
    // Runs after the engine's scope has closed, so the engine and window are gone before the
    // services are cleared.
    registry.clear();
    return code;
}
