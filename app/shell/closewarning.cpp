/*
 * Decides whether closing the window or signing out should first warn about outbox changes not yet
 * synced, and words that warning in Arabic or English. The static describe builds every string of
 * the dialog from an Inputs snapshot. The instance fills that snapshot from the auth, connectivity
 * and locale services and from a pending count it keeps current through a database watch, and
 * emits changed whenever any of them moves so every property is read again. requestClose and
 * requestSignOut either let the action through or show the dialog, whose answers come back through
 * syncNow, proceed or cancel; each path that acts ends in go.
 */
#include "app/shell/closewarning.h"

#include "app/shell/frametexts.h"
#include "app/shell/navigator.h"
#include "core/auth/authservice.h"
#include "core/ledger/databaseservice.h"
#include "core/ledger/localquerystream.h"
#include "core/network/connectivityservice.h"
#include "core/settings/localeservice.h"
#include "core/sync/syncservice.h"

#include <QPointer>

namespace marqen::app {

namespace {

// Looks the key up in the frame's text table, in the language the caller passes.
QString word(const char *key, bool arabic)
{
    return FrameTexts::text(QString::fromLatin1(key), arabic);
}

} // namespace

// Chooses a plural row from the count and its last two digits: 1 gives changes_1, 2 gives
// changes_2, 105 (last two 5) gives changes_3_10, 200 or 301 (at least 100, last two 0 or 1) gives
// changes_100, and 0, 11 to 99 or 150 fall to changes_11_99.
QString CloseWarning::changes(qint64 count, bool arabic)
{
    // Arabic counts have five forms; English reads "1 change" and "N changes" in every other row.
    const qint64 lastTwo = count % 100;
    const char *key = "changes_11_99";
    if (count == 1)
        key = "changes_1";
    else if (count == 2)
        key = "changes_2";
    else if (count >= 100 && lastTwo <= 2) // a hundred and more, ending in 00, 01 or 02, counts a singular
        key = "changes_100";
    else if (lastTwo >= 3 && lastTwo <= 10)
        key = "changes_3_10";
    const QString text = word(key, arabic);
    // The singular and dual rows have no placeholder and are returned as they stand, which avoids
    // calling arg on a string with nothing to replace.
    return text.contains(QStringLiteral("%1")) ? text.arg(count) : text;
}

QString CloseWarning::syncFailure(const QString &reason, bool arabic)
{
    if (reason.isEmpty())
        return word("close_sync_failed", arabic);
    return word("close_sync_failed_because", arabic).arg(reason);
}

// The warning is needed only when an account is signed in and at least one change is pending;
// otherwise warn is false and every string stays empty. Online, one text serves both close and
// sign-out. Offline, the two differ because changes left at sign-out sync only after the next
// sign-in. For example, offline, sign-out, 3 pending gives sign_out_offline filled with the
// changes_3_10 row.
CloseWarning::Words CloseWarning::describe(const Inputs &in, bool arabic)
{
    Words words;
    words.warn = in.signedIn && in.pendingCount > 0;
    if (!words.warn)
        return words;
    const bool closing = in.reason == Reason::Close;
    const bool one = in.pendingCount == 1;
    words.title = word("close_title", arabic);
    const char *text = in.online ? (one ? "close_online_1" : "close_online")
                       : closing ? (one ? "close_offline_1" : "close_offline")
                                 : (one ? "sign_out_offline_1" : "sign_out_offline");
    words.text = word(text, arabic).arg(changes(in.pendingCount, arabic));
    if (in.online)
        words.syncLabel = word("close_sync_now", arabic);
    words.proceedLabel = word(closing ? (in.online ? "close_without_sync" : "close")
                                      : (in.online ? "sign_out_without_sync" : "sign_out"),
                              arabic);
    words.cancelLabel = word("cancel", arabic);
    return words;
}

// Each signal that can alter an input re-emits changed, and a null service is simply not followed.
// A database change restarts the pending watch, because the count belongs to the ledger that is
// open.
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

// Drops the old stream and zeroes the count first, so when no database is open nothing reads as
// pending. The callback emits only when the count really differs, and stream errors go to an empty
// handler.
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

// A missing auth service counts as signed out, and a missing connectivity service counts as
// offline.
CloseWarning::Inputs CloseWarning::inputs() const
{
    Inputs in;
    in.reason = m_reason;
    in.signedIn = m_services.auth && m_services.auth->isAuthenticated();
    in.online = m_services.connectivity && m_services.connectivity->isOnline();
    in.pendingCount = m_pendingCount;
    return in;
}

// Rebuilt on every property read with nothing cached, so one changed signal refreshes every string
// from live state.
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

// m_closeAllowed is set by go, so the window's close retried after closeConfirmed passes straight
// through. Without a warning the window may close at once.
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

// With nothing to warn about, it signs out at once through go, because the reason is now SignOut.
void CloseWarning::requestSignOut()
{
    m_reason = Reason::SignOut;
    if (!words().warn) {
        go();
        return;
    }
    show(Reason::SignOut);
}

// Ignored while a sync is running or while the dialog is hidden; the coroutine is started and its
// end is not awaited here.
void CloseWarning::syncNow()
{
    if (m_busy || !m_shown)
        return;
    QCoro::connect(syncing(), this, [] {});
}

// With no current sync service it returns without touching any state. The QPointers guard both
// objects across the await: this object may be destroyed, and the service may be replaced by an
// account switch.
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

// Blocked while busy so the choice cannot overlap the running sync.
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

// Hides the dialog and clears the error before acting. For Close it sets m_closeAllowed so the
// window's next requestClose returns true, then emits closeConfirmed. For SignOut it asks the
// navigator to sign out, if one was given.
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
