/*
 * Keeps the conflicts page's cards in step with whichever sync service is current and passes the
 * user's choices to it. Construction reads the texts, hooks locale changes and account switches,
 * then calls follow, which points the model-reset connection at the current service and reloads.
 * reload rebuilds the cards at once from what the model holds and asks the service to read its
 * stored conflicts again. choose runs one settlement at a time behind the busy flag and rebuilds
 * the cards when it ends, whether it succeeded or failed.
 */
#include "conflictssession.h"

#include "conflictcards.h"
#include "settingstexts.h"

#include "features/settings/settingscontext.h"
#include "core/auth/authservice.h"
#include "core/settings/localeservice.h"
#include "core/settings/noticeservice.h"
#include "core/sync/syncservice.h"

namespace marqen::app {

ConflictsSession::ConflictsSession(QObject *parent)
    : ConflictsSession(ContextSource<SettingsContext>::current(), parent)
{
}

ConflictsSession::ConflictsSession(const SettingsContext &context, QObject *parent)
    : QObject(parent)
    , m_locale(context.screen.language())
    , m_notices(context.screen.notify())
    , m_syncService(context.syncService)
{
    // m_locale is a reference, so the lambda's captured locale is the service itself and not a
    // copy.
    auto &locale = m_locale;
    m_texts = SettingsTexts::all(locale.isArabic());
    connect(&locale, &settings::LocaleService::localeChanged, this, [this, &locale] {
        m_texts = SettingsTexts::all(locale.isArabic());
        emit textsChanged();
        // Card notes and value texts depend on the language, so the cards are rebuilt along with
        // the texts.
        rebuild();
    });
    if (auto *auth = context.auth)
        connect(auth, &auth::AuthService::accountSwitched, this, &ConflictsSession::follow);
    follow();
}

void ConflictsSession::follow()
{
    // The old service's resets must stop rebuilding the cards; on the first call the connection is
    // empty and nothing is disconnected.
    disconnect(m_modelConnection);
    // Asked again on every call because the service is replaced on each account switch; an empty
    // function means no sync service.
    m_service = m_syncService ? m_syncService() : nullptr;
    // A settlement still running on the previous service must not lock the new account's page.
    setBusy(false);
    if (m_service) {
        // Every run that stops on conflicts, and every settlement, refills the model.
        m_modelConnection = connect(m_service->conflicts(), &QAbstractItemModel::modelReset, this,
                                    &ConflictsSession::rebuild);
    }
    reload();
}

void ConflictsSession::reload()
{
    rebuild();
    if (!m_service)
        return;
    // The coroutine holds a QPointer and checks it before awaiting. Its result is not used here:
    // the cards follow the model only through the reset connection.
    [](QPointer<sync::SyncService> service) -> QCoro::Task<> {
        try {
            if (service)
                co_await service->reloadConflicts();
        } catch (const std::exception &) {
            // Unreadable: the page keeps what it shows.
        }
    }(m_service);
}

void ConflictsSession::rebuild()
{
    const bool arabic = m_locale.isArabic();
    // With no service the list is empty and available reads false.
    m_cards = m_service ? ConflictCards::build(m_service->conflicts()->conflicts(), arabic) : QVariantList();
    emit cardsChanged();
}

void ConflictsSession::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void ConflictsSession::choose(const QString &conflictId, int choice, bool all)
{
    // While a settlement runs, a second tap is dropped, not queued.
    if (!m_service || m_busy)
        return;
    setBusy(true);
    // For the ForAll calls the id is nullopt, so the service settles them as a group and
    // conflictId, passed as {}, is ignored.
    std::optional<QString> id = all ? std::nullopt : std::optional(conflictId);
    [](QPointer<ConflictsSession> self, QPointer<sync::SyncService> service, std::optional<QString> id,
       sync::ConflictChoice choice) -> QCoro::Task<> {
        QString failure;
        try {
            if (service)
                co_await service->resolve(std::move(id), choice);
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        }
        // The page may have been destroyed during the await; then nothing of it is touched.
        if (!self)
            co_return;
        self->setBusy(false);
        if (!failure.isEmpty())
            self->m_notices.error(failure);
        self->rebuild();
    }(this, m_service, std::move(id), sync::ConflictChoice(choice));
}

void ConflictsSession::keepMine(const QString &conflictId)
{
    choose(conflictId, sync::SyncService::KeepMine, false);
}

void ConflictsSession::takeCloud(const QString &conflictId)
{
    choose(conflictId, sync::SyncService::TakeCloud, false);
}

void ConflictsSession::keepMineForAll()
{
    choose({}, sync::SyncService::KeepMine, true);
}

void ConflictsSession::takeCloudForAll()
{
    choose({}, sync::SyncService::TakeCloud, true);
}

} // namespace marqen::app
