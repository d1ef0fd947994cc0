/*
 * Drives the real application window in a child process so that a parent test can kill it
 * mid-work. After the services start, the session is signed in and the QML root loads, it either
 * imports one backup through the settings screen or loops forever over seeded random actions. It
 * reports progress in two ways: "ready" on stdout when work is about to begin, and journal lines
 * fsynced before each payment save or import confirmation. Returns 3 to 10 each name the step that
 * failed.
 */
#include "support/killedwindow.h"

#include "app/approot.h"
#include "app/shell/navigator.h"
#include "core/auth/authservice.h"
#include "core/backend/filesecurestore.h"
#include "core/base/waitfor.h"
#include "core/ledger/databaseservice.h"
#include "core/sync/syncservice.h"
#include "features/customers/customerrepository.h"
#include "features/invoices/invoiceformcontroller.h"
#include "features/settings/backupcontroller.h"
#include "startup/bindings.h"
#include "startup/initservices.h"
#include "startup/serviceregistry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRandomGenerator>

#include <cstdio>
#include <unistd.h>

namespace marqen::test {

namespace {

// Polls `done` while serving events in 20 ms slices; unlike waitUntil, its timeout is not scaled
// and it does not sleep between polls.
bool waitFor(const std::function<bool()> &done, int timeoutMs = 10000)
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

QQuickItem *findItem(QQuickItem *item, const QString &name)
{
    // An invisible item hides its whole subtree, so the search skips its children; the first
    // visible match in depth-first order is returned.
    if (!item->isVisible())
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findItem(child, name))
            return found;
    return nullptr;
}

QQuickItem *shown(QQuickWindow *window, const QString &name)
{
    QQuickItem *found = nullptr;
    waitFor([&] { return (found = findItem(window->contentItem(), name)) != nullptr; });
    return found;
}

void say(const char *line)
{
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    // Flushed at once, so a parent reading the pipe sees the line before the child moves on.
    std::fflush(stdout);
}

// A line in the journal reaches the disk before the action it announces starts.
void journal(QFile &file, const QString &line)
{
    file.write(line.toUtf8() + '\n');
    file.flush();
    ::fsync(file.handle());
}

} // namespace

int runKilledWindowChild(int argc, char **argv)
{
    // argv[2] to argv[9] are read below: data folder, journal, seed, e-mail, password, backend
    // URL, key and mode; too few arguments or a journal that cannot be opened give 3.
    if (argc < 10)
        return 3;
    const QString dataDir = QString::fromLocal8Bit(argv[2]);
    QFile log(QString::fromLocal8Bit(argv[3]));
    if (!log.open(QIODevice::Append))
        return 3;
    // The same seed string yields the same order of actions; a seed that is not a number parses as
    // 0.
    QRandomGenerator random(QString::fromLatin1(argv[4]).toUInt());
    const QString email = QString::fromUtf8(argv[5]);
    const QString password = QString::fromUtf8(argv[6]);
    const bool importing = QByteArray(argv[9]) == "import";

    startup::ServiceRegistry registry;
    startup::StartupOptions options;
    options.dataDirectory = dataDir;
    options.backendUrl = QString::fromUtf8(argv[7]);
    options.backendKey = QString::fromUtf8(argv[8]);
    // The session is kept between runs as the program keeps it in a keyring: a run signs in only when none is
    // kept, so hundreds of kills stay inside the backend's sign-in limit.
    options.secureStore = std::make_shared<backend::FileSecureStore>(dataDir + QStringLiteral("/killed-window-session.json"));
    options.startBackgroundWork = true;
    marqen::waitFor(startup::initServices(registry, options));
    startup::AppBinding::dependencies(registry, options);
    auto &auth = registry.get<auth::AuthService>();
    if (!auth.isAuthenticated() && !marqen::waitFor(auth.signIn(email, password)))
        return 4;
    auto &database = registry.get<ledger::DatabaseService>();

    app::prepareRoot(registry);
    QQmlApplicationEngine engine;
    app::RootOptions root;
    root.initialRoute = QStringLiteral("/home");
    root.size = QSize(1280, 800);
    QQuickWindow *window = app::loadRoot(engine, registry, root);
    if (!window)
        return 5;
    auto &navigator = registry.get<app::Navigator>();
    const auto atHome = [&] { return navigator.currentRoute() == QStringLiteral("/home"); };

    // Waits for the settings page to show its syncNow item before importing. It writes "import" to
    // the journal after the review is requested but before confirmImport, so the parent knows the
    // import may have begun.
    if (importing) {
        navigator.push(QStringLiteral("/settings"), {});
        auto *controller = registry.find<settings::BackupController>();
        if (!controller || !waitFor([&] { return findItem(window->contentItem(), QStringLiteral("syncNow")); }))
            return 6;
        bool reviewed = false;
        QObject::connect(controller, &settings::BackupController::reviewRequested, [&] { reviewed = true; });
        say("ready");
        controller->importFile(QString::fromLocal8Bit(argv[10]));
        if (!waitFor([&] { return reviewed; }, 30000))
            return 7;
        journal(log, QStringLiteral("import"));
        controller->confirmImport();
        // Serves events for 60 s while the import runs; the child is meant to be killed during
        // this wait and returns 0 only if it is not.
        waitFor([] { return false; }, 60000);
        return 0;
    }

    customers::CustomerRepository customers(database);
    // One customer is created per run, and every invoice and payment below belongs to it.
    const QString customer = marqen::waitFor(customers.create(QStringLiteral("عميل الاختبار"), std::nullopt, std::nullopt));
    say("ready");
    for (int round = 0;; ++round) {
        switch (random.bounded(3)) {
        case 0: {
            navigator.customerAction(QStringLiteral("/invoices/create"), customer);
            QQuickItem *page = shown(window, QStringLiteral("invoiceForm"));
            auto *form = page ? qobject_cast<invoices::InvoiceFormController *>(page->property("form").value<QObject *>())
                              : nullptr;
            if (!form)
                return 8;
            form->setManualAmount(true);
            // Amounts run from 100 to 5099, as bounded(5000) gives 0 to 4999.
            form->setAmountText(QString::number(100 + random.bounded(5000)));
            form->setMethod(QStringLiteral("installments"));
            if (QQuickItem *save = shown(window, QStringLiteral("saveInvoice")))
                QMetaObject::invokeMethod(save, "clicked");
            waitFor(atHome);
            break;
        }
        case 1: {
            navigator.customerAction(QStringLiteral("/payments/create"), customer);
            QQuickItem *page = shown(window, QStringLiteral("paymentForm"));
            // The page's view model is the payment form itself.
            QObject *payment = page ? page->property("form").value<QObject *>() : nullptr;
            if (!payment)
                return 9;
            const QString amount = QString::number(1 + random.bounded(300));
            payment->setProperty("amountText", amount);
            QQuickItem *save = shown(window, QStringLiteral("savePayment"));
            // The key is journaled only for a save that could be pressed; a button still disabled
            // after 10 s gives 10.
            if (!save || !waitFor([&] { return save->isEnabled(); }))
                return 10;
            // The line holds "payment", the form's idempotency key, the customer id and the
            // amount, separated by spaces; invoices get no journal line.
            journal(log, QStringLiteral("payment %1 %2 %3")
                             .arg(payment->property("idempotencyKey").toString(), customer, amount));
            QMetaObject::invokeMethod(save, "clicked");
            waitFor(atHome);
            break;
        }
        default:
            // Syncs only when a SyncService is registered; otherwise the round does nothing.
            if (auto *sync = registry.find<sync::SyncService>())
                marqen::waitFor(sync->syncNow());
            break;
        }
    }
}

} // namespace marqen::test
