#include "app/shell/closewarning.h"

#include "app/qmltypes.h"
#include "app/shell/navigator.h"
#include "core/auth/authservice.h"
#include "core/ledger/databaseservice.h"
#include "core/ledger/localquerystream.h"
#include "core/network/connectivityservice.h"
#include "core/settings/localeservice.h"
#include "core/sync/syncservice.h"

#include <QPointer>

namespace marqen::app {

QString CloseWarning::changes(qint64 count, bool arabic)
{
    if (!arabic)
        return count == 1 ? QStringLiteral("1 change") : QStringLiteral("%1 changes").arg(count);
    if (count == 1)
        return QStringLiteral("تغيير واحد");
    if (count == 2)
        return QStringLiteral("تغييران");
    const qint64 lastTwo = count % 100;
    // A hundred and more, ending in 00, 01 or 02, counts a singular.
    if (count > 100 && lastTwo <= 2)
        return QStringLiteral("%1 تغيير").arg(count);
    if (count == 100)
        return QStringLiteral("100 تغيير");
    if (lastTwo >= 3 && lastTwo <= 10)
        return QStringLiteral("%1 تغييرات").arg(count);
    return QStringLiteral("%1 تغييرًا").arg(count);
}

QString CloseWarning::syncFailure(const QString &reason, bool arabic)
{
    if (reason.isEmpty())
        return arabic ? QStringLiteral("لم تتم المزامنة؛ التغييرات محفوظة على هذا الجهاز.")
                      : QStringLiteral("The sync did not go through; the changes stay saved on this device.");
    return (arabic ? QStringLiteral("لم تتم المزامنة: ") : QStringLiteral("The sync did not go through: ")) + reason;
}

CloseWarning::Words CloseWarning::describe(const Inputs &in, bool arabic)
{
    Words words;
    words.warn = in.signedIn && in.pendingCount > 0;
    if (!words.warn)
        return words;
    const bool closing = in.reason == Reason::Close;
    const QString what = changes(in.pendingCount, arabic);
    if (arabic) {
        words.title = QStringLiteral("تغييرات لم تُزامَن بعد");
        const QString count = QStringLiteral("التغييرات التي لم تصل إلى الكلاود بعد على هذا الجهاز: %1.").arg(what);
        if (in.online) {
            words.text = count + QStringLiteral(" زامنها الآن حتى تظهر على أجهزتك الأخرى.");
            words.syncLabel = QStringLiteral("مزامنة الآن");
        } else if (closing) {
            words.text = count + QStringLiteral(" لا يوجد اتصال الآن؛ تبقى محفوظة على هذا الجهاز وتُزامَن تلقائيًا "
                                                "عند الاتصال.");
        } else {
            words.text = count + QStringLiteral(" لا يوجد اتصال الآن؛ تبقى محفوظة في دفتر هذا الحساب على هذا الجهاز "
                                                "وتُزامَن عند تسجيل الدخول مرة أخرى مع الاتصال.");
        }
        words.proceedLabel = closing ? (in.online ? QStringLiteral("إغلاق دون مزامنة") : QStringLiteral("إغلاق"))
                                     : (in.online ? QStringLiteral("تسجيل الخروج دون مزامنة")
                                                  : QStringLiteral("تسجيل الخروج"));
        words.cancelLabel = QStringLiteral("إلغاء");
        return words;
    }
    words.title = QStringLiteral("Changes not yet synced");
    const QString verb = in.pendingCount == 1 ? QStringLiteral("has") : QStringLiteral("have");
    if (in.online) {
        words.text = QStringLiteral("%1 on this device %2 not reached the cloud yet. Sync now so they appear on your "
                                    "other devices.")
                         .arg(what, verb);
        words.syncLabel = QStringLiteral("Sync now");
    } else {
        words.text = closing ? QStringLiteral("%1 on this device %2 not been synced, and there is no connection now. "
                                              "They stay saved on this device and sync by themselves once online.")
                                   .arg(what, verb)
                             : QStringLiteral("%1 on this device %2 not been synced, and there is no connection now. "
                                              "They stay saved in this account's ledger on this device and sync when "
                                              "you sign in again online.")
                                   .arg(what, verb);
    }
    words.proceedLabel = closing ? (in.online ? QStringLiteral("Close without syncing") : QStringLiteral("Close"))
                                 : (in.online ? QStringLiteral("Sign out without syncing") : QStringLiteral("Sign out"));
    words.cancelLabel = QStringLiteral("Cancel");
    return words;
}

CloseWarning *CloseWarning::create(QQmlEngine *, QJSEngine *)
{
    auto &registry = qmlServiceRegistry();
    return new CloseWarning({registry.get<settings::LocaleService>(), registry.find<ledger::DatabaseService>(),
                             registry.find<Navigator>(), registry.find<auth::AuthService>(),
                             registry.find<network::ConnectivityService>(),
                             [&registry] { return registry.find<sync::SyncService>(); }});
}

CloseWarning::CloseWarning(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    connect(&m_services.locale, &settings::LocaleService::localeChanged, this, &CloseWarning::changed);
    if (m_services.connectivity)
        connect(m_services.connectivity, &network::ConnectivityService::isOnlineChanged, this, &CloseWarning::changed);
    if (m_services.auth)
        connect(m_services.auth, &auth::AuthService::sessionChanged, this, &CloseWarning::changed);
    if (m_services.database)
        connect(m_services.database, &ledger::DatabaseService::databaseChanged, this, &CloseWarning::watchPending);
    watchPending();
}

CloseWarning::~CloseWarning() = default;

void CloseWarning::watchPending()
{
    m_pending.reset();
    m_pendingCount = 0;
    if (!m_services.database || !m_services.database->hasDatabase())
        return;
    m_pending = m_services.database->dao().watchPendingOutboxCount(
        [this](std::int64_t count) {
            if (m_pendingCount == count)
                return;
            m_pendingCount = count;
            emit changed();
        },
        [](const QString &) {});
}

bool CloseWarning::arabic() const
{
    return m_services.locale.isArabic();
}

CloseWarning::Inputs CloseWarning::inputs() const
{
    Inputs in;
    in.reason = m_reason;
    in.signedIn = m_services.auth && m_services.auth->isAuthenticated();
    in.online = m_services.connectivity && m_services.connectivity->isOnline();
    in.pendingCount = m_pendingCount;
    return in;
}

CloseWarning::Words CloseWarning::words() const
{
    return describe(inputs(), arabic());
}

void CloseWarning::show(Reason reason)
{
    m_reason = reason;
    m_errorText.clear();
    m_shown = true;
    emit changed();
}

bool CloseWarning::requestClose()
{
    if (m_closeAllowed)
        return true;
    m_reason = Reason::Close;
    if (!words().warn)
        return true;
    show(Reason::Close);
    return false;
}

void CloseWarning::requestSignOut()
{
    m_reason = Reason::SignOut;
    if (!words().warn) {
        go();
        return;
    }
    show(Reason::SignOut);
}

void CloseWarning::syncNow()
{
    if (m_busy || !m_shown)
        return;
    QCoro::connect(syncing(), this, [] {});
}

QCoro::Task<> CloseWarning::syncing()
{
    sync::SyncService *sync = m_services.currentSync ? m_services.currentSync() : nullptr;
    if (!sync)
        co_return;
    m_busy = true;
    m_errorText.clear();
    emit changed();
    QPointer<CloseWarning> self(this);
    QPointer<sync::SyncService> service(sync);
    auto running = sync->syncNow(sync::SyncService::Trigger::User);
    const bool completed = co_await std::move(running);
    if (!self)
        co_return;
    m_busy = false;
    // A completed run carried every change made before it; the dialog kept new ones from being made meanwhile.
    if (completed) {
        go();
        co_return;
    }
    // Changes made during the run, or a failed run: the owner sees what is left and chooses again.
    const QString reason = service ? service->error() : QString();
    m_errorText = syncFailure(reason, arabic());
    emit changed();
}

void CloseWarning::proceed()
{
    if (m_busy)
        return;
    go();
}

void CloseWarning::cancel()
{
    if (m_busy)
        return;
    m_shown = false;
    m_errorText.clear();
    emit changed();
}

void CloseWarning::go()
{
    m_shown = false;
    m_errorText.clear();
    emit changed();
    if (m_reason == Reason::Close) {
        m_closeAllowed = true;
        emit closeConfirmed();
        return;
    }
    if (m_services.navigator)
        m_services.navigator->signOut();
}

} // namespace marqen::app
