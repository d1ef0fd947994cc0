/*
 * Backs the settings page from a copy of its context. It takes the route's SettingsController or,
 * failing that, builds its own, and forwards a backup import's name, phone and address into it. It
 * publishes the sync panel as a map of texts that refreshSync rebuilds whenever connectivity, the
 * daily backup, the sync summary, the conflict count or the locale changes. Account switches
 * repoint the sync connections through followSync. The coroutines carry a shared alive flag and
 * QPointers, so they stop touching the session once it is destroyed.
 */
#include "settingssession.h"

#include "settingslayout.h"
#include "settingstexts.h"
#include "syncpanelstate.h"

#include "features/settings/settingscontext.h"
#include "core/auth/adminrepository.h"
#include "core/auth/authservice.h"
#include "core/backend/supabaseservice.h"
#include "core/backup/backupverifier.h"
#include "core/backup/dailybackupservice.h"
#include "core/documents/pdfservice.h"
#include "core/network/connectivityservice.h"
#include "core/settings/localeservice.h"
#include "core/settings/noticeservice.h"
#include "core/settings/settingsstore.h"
#include "core/settings/themeservice.h"
#include "core/sync/syncservice.h"

#include <QDir>
#include <QTemporaryFile>
#include <QQmlEngine>
#include <QUrl>

#include <stdexcept>

namespace marqen::app {

namespace {

std::optional<QDateTime> optionalTime(const QDateTime &time)
{
    // An invalid time, such as one that was never recorded, becomes nullopt.
    return time.isValid() ? std::optional(time) : std::nullopt;
}

} // namespace

SettingsSession::SettingsSession(QObject *parent)
    : SettingsSession(ContextSource<SettingsContext>::current(), parent)
{
}

SettingsSession::SettingsSession(const SettingsContext &context, QObject *parent)
    : QObject(parent)
    , m_context(std::make_unique<SettingsContext>(context))
{
    // A controller made by the route's binding is preferred; only without one does the session
    // build and own one.
    m_controller = context.controller ? context.controller() : nullptr;
    if (!m_controller) {
        auto *auth = context.auth;
        auto *supabase = context.supabase;
        // Collaborators holds the store by reference, so there is no way to build a controller
        // without one.
        if (!context.store)
            throw std::logic_error("The settings page has no settings store");
        m_ownController = std::make_unique<settings::SettingsController>(settings::SettingsController::Collaborators{
            .store = *context.store,
            .notices = context.screen.notify(),
            .locale = context.screen.language(),
            .theme = context.theme,
            .printer = context.printer,
            .pdf = context.pdf,
            .currentUser = [supabase = QPointer<backend::SupabaseService>(supabase)]() -> std::optional<QString> {
                // A deleted backend service or an empty user id (signed out) both count as no
                // user.
                if (!supabase || supabase->currentUserId().isEmpty())
                    return std::nullopt;
                return supabase->currentUserId();
            },
            .workspaceName = [auth = QPointer<auth::AuthService>(auth)] { return auth ? auth->workspaceName() : QString(); },
        });
        m_controller = m_ownController.get();
    }
    // The controller is handed to QML as a property, so QML must not take ownership and delete it,
    // whichever side owns it.
    QQmlEngine::setObjectOwnership(m_controller, QQmlEngine::CppOwnership);
    m_backup = context.backup ? context.backup() : nullptr;
    if (m_backup) {
        QQmlEngine::setObjectOwnership(m_backup, QQmlEngine::CppOwnership);
        // The importing property follows the backup controller's busy flag.
        connect(m_backup, &settings::BackupController::busyChanged, this, &SettingsSession::importingChanged);
        // The imported profile's name, phone and address refill the fields where the backup has them.
        connect(m_backup, &settings::BackupController::profileImported, this, [this](const QVariantMap &profile) {
            if (!m_controller)
                return;
            // The name is applied only when the imported profile has one; phone and address only
            // when their keys are present, so a backup without them leaves the typed fields alone.
            const settings::BusinessProfile imported(profile);
            if (const auto name = imported.name())
                m_controller->setBusinessName(*name);
            if (profile.contains(settings::BusinessProfile::kPhone))
                m_controller->setPhone(imported.phone());
            if (profile.contains(settings::BusinessProfile::kAddress))
                m_controller->setAddress(imported.address());
        });
    }

    auto &locale = context.screen.language();
    m_texts = SettingsTexts::all(locale.isArabic());
    connect(&locale, &settings::LocaleService::localeChanged, this, [this, &locale] {
        m_texts = SettingsTexts::all(locale.isArabic());
        emit textsChanged();
        // The panel's texts depend on the language, so they are rebuilt as well.
        refreshSync();
    });
    if (auto *theme = context.theme)
        connect(theme, &settings::ThemeService::modeChanged, this, &SettingsSession::themeModeChanged);
    if (auto *auth = context.auth) {
        // A session change is passed on as accountChanged for the account properties.
        connect(auth, &auth::AuthService::sessionChanged, this, &SettingsSession::accountChanged);
        // The sync service is replaced on each account switch, so the connections must move to the
        // new one.
        connect(auth, &auth::AuthService::accountSwitched, this, &SettingsSession::followSync);
    }
    if (auto *connectivity = context.connectivity)
        connect(connectivity, &network::ConnectivityService::isOnlineChanged, this, &SettingsSession::refreshSync);
    if (auto *daily = context.dailyBackup) {
        connect(daily, &backup::DailyBackupService::lastBackupAtChanged, this, &SettingsSession::refreshSync);
        connect(daily, &backup::DailyBackupService::backupErrorChanged, this, &SettingsSession::refreshSync);
    }
    // followSync ends in refreshSync, so the panel map is filled before the page first reads it.
    followSync();
    checkAdmin();
}

// The alive flag is cleared in the destructor body, before the QObject base clears QPointers, and
// coroutines check both.
SettingsSession::~SettingsSession()
{
    *m_alive = false;
}

void SettingsSession::followSync()
{
    // The previous service's signals must no longer refresh this panel.
    disconnect(m_summaryConnection);
    disconnect(m_conflictsConnection);
    m_syncService = m_context->syncService ? m_context->syncService() : nullptr;
    if (m_syncService) {
        // Keeps QML from taking ownership of the service, which the page reaches through its
        // conflict model.
        QQmlEngine::setObjectOwnership(m_syncService, QQmlEngine::CppOwnership);
        m_summaryConnection =
            connect(m_syncService, &sync::SyncService::summaryChanged, this, &SettingsSession::refreshSync);
        // A change in the conflict count shows or hides the panel's conflicts notice.
        m_conflictsConnection = connect(m_syncService->conflicts(), &sync::SyncConflictModel::countChanged, this,
                                        &SettingsSession::refreshSync);
        // The stored conflicts of the last run that stopped on them.
        [](QPointer<sync::SyncService> service) -> QCoro::Task<> {
            try {
                if (service)
                    co_await service->reloadConflicts();
            } catch (const std::exception &) {
                // Unreadable conflicts leave the panel without its notice; the next run records them again.
            }
        }(m_syncService);
    }
    // The panel is refreshed even without a service, so it drops the previous account's figures.
    refreshSync();
}

void SettingsSession::refreshSync()
{
    SyncPanelState::Inputs in;
    if (auto *connectivity = m_context->connectivity)
        in.online = connectivity->isOnline();
    // A closed service is treated like no service: its summary is not read.
    if (m_syncService && !m_syncService->isClosed()) {
        const sync::SyncSummary &summary = m_syncService->summary();
        in.hasSyncService = true;
        in.pendingCount = summary.pendingCount;
        in.lastSyncedAt = summary.lastSyncedAt;
        in.syncing = summary.syncing;
        in.syncError = summary.error.value_or(QString());
        in.conflictCount = m_syncService->conflicts()->count();
    }
    if (auto *daily = m_context->dailyBackup) {
        in.lastBackupAt = optionalTime(daily->lastBackupAt());
        in.backupStatus = daily->backupError();
    }
    // The last uploaded backup read back and checked, as the daily backup recorded it for the signed-in account.
    if (auto *supabase = m_context->supabase; supabase && m_context->store && !supabase->currentUserId().isEmpty()) {
        if (const auto record = backup::BackupVerifier::load(*m_context->store, supabase->currentUserId())) {
            in.lastVerifiedAt = record->at.toLocalTime();
            // A successful check leaves the error empty; a failed one carries its message.
            in.verifyError = record->ok ? QString() : record->message;
        }
    }
    const auto lines = SyncPanelState::describe(in, m_context->screen.language().isArabic());
    m_sync = QVariantMap{
        {QStringLiteral("connectionTag"), lines.connectionTag},
        {QStringLiteral("online"), lines.online},
        {QStringLiteral("pendingText"), lines.pendingText},
        {QStringLiteral("lastSyncText"), lines.lastSyncText},
        {QStringLiteral("errorText"), lines.errorText},
        {QStringLiteral("syncButtonText"), lines.syncButtonText},
        {QStringLiteral("syncEnabled"), lines.syncEnabled},
        {QStringLiteral("lastBackupText"), lines.lastBackupText},
        {QStringLiteral("backupStatus"), lines.backupStatus},
        {QStringLiteral("verifiedText"), lines.verifiedText},
        {QStringLiteral("verifyFailed"), lines.verifyFailed},
        {QStringLiteral("showConflicts"), lines.showConflicts},
    };
    emit syncChanged();
}

void SettingsSession::checkAdmin()
{
    auto *supabase = m_context->supabase;
    if (!supabase)
        return;
    // Any error while asking counts as not an administrator.
    [](QPointer<SettingsSession> self, std::shared_ptr<bool> alive,
       QPointer<backend::SupabaseService> service) -> QCoro::Task<> {
        bool admin = false;
        try {
            if (service) {
                const auth::AdminRepository repository(*service);
                admin = co_await repository.isAdmin();
            }
        } catch (const std::exception &) {
            admin = false; // an error counts as a user who is not an administrator
        }
        // The result is applied only if the session still exists, and isAdminChanged fires only on
        // a real change.
        if (*alive && self && admin != self->m_isAdmin) {
            self->m_isAdmin = admin;
            emit self->isAdminChanged();
        }
    }(this, m_alive, supabase);
}

bool SettingsSession::signedIn() const
{
    const auth::AuthService *auth = m_context->auth;
    return auth && auth->isAuthenticated();
}

QString SettingsSession::accountLabel() const
{
    const auth::AuthService *auth = m_context->auth;
    if (auth && auth->isAuthenticated() && !auth->email().isEmpty())
        return auth->email();
    // Without a signed-in email, the local account text from m_texts is used, so it follows the
    // locale.
    return m_texts.value(QStringLiteral("local_account")).toString();
}

bool SettingsSession::hasTheme() const
{
    return m_context->theme != nullptr;
}

QString SettingsSession::themeMode() const
{
    const settings::ThemeService *theme = m_context->theme;
    // Empty when the program has no theme service.
    return theme ? theme->modeName() : QString();
}

bool SettingsSession::importing() const
{
    return m_backup && m_backup->busy();
}

sync::SyncConflictModel *SettingsSession::conflicts() const
{
    // Null without a sync service.
    return m_syncService ? m_syncService->conflicts() : nullptr;
}

QString SettingsSession::localFile(const QUrl &url)
{
    // A URL that is not a local file gives an empty string.
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

int SettingsSession::outerMargin(double windowWidth)
{
    return SettingsLayout::outerMargin(windowWidth);
}

bool SettingsSession::twoColumns(double availableWidth)
{
    return SettingsLayout::twoColumns(availableWidth);
}

bool SettingsSession::rowSideBySide(double rowWidth)
{
    return SettingsLayout::rowSideBySide(rowWidth);
}

void SettingsSession::syncNow()
{
    // One sync at a time: a tap during a running sync is ignored.
    if (!m_syncService || m_syncService->syncing())
        return;
    [](QPointer<SettingsSession> self, std::shared_ptr<bool> alive,
       QPointer<sync::SyncService> service) -> QCoro::Task<> {
        if (!service)
            co_return;
        // The session and the service can both disappear during the sync, so all three are checked
        // again before use.
        const bool completed = co_await service->syncNow();
        if (!*alive || !self || !service)
            co_return;
        const ScreenContext &screen = self->m_context->screen;
        // afterSync chooses the notice from whether the run completed, the last sync time and the
        // service's error.
        const auto outcome = SyncPanelState::afterSync(completed, service->summary().lastSyncedAt, service->error(),
                                                       screen.language().isArabic());
        auto &notices = screen.notify();
        if (outcome.success)
            notices.success(outcome.message);
        else
            notices.error(outcome.message);
    }(this, m_alive, m_syncService);
}

void SettingsSession::signOut()
{
    auto *auth = m_context->auth;
    if (!auth)
        return;
    // The route function is passed by value, so it runs even after the session is gone.
    [](QPointer<auth::AuthService> service, std::function<void(const QString &)> replaceRoutes) -> QCoro::Task<> {
        try {
            if (service)
                co_await service->signOut();
        } catch (const std::exception &) {
            // The local session ends whatever the backend answered.
        }
        // The page moves to the sign-in route even when the backend sign-out threw.
        if (replaceRoutes)
            replaceRoutes(QStringLiteral("/auth/login"));
    }(auth, m_context->replaceRoutes);
}

void SettingsSession::openSignIn()
{
    // Without a route function nothing opens.
    if (m_context->pushRoute)
        m_context->pushRoute(QStringLiteral("/auth/login"));
}

void SettingsSession::openAdmin()
{
    if (m_context->pushRoute)
        m_context->pushRoute(QStringLiteral("/admin"));
}

QString SettingsSession::previewFile()
{
    // Returns a file URL string, or empty when there is no controller, no PDF or the file cannot
    // be written.
    if (!m_controller)
        return {};
    const QByteArray pdf = m_controller->previewPdf();
    if (pdf.isEmpty())
        return {};
    // A fresh private file each time: a viewer may still hold the previous one open.
    auto file = std::make_unique<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("marqen-preview-XXXXXX.pdf")));
    // On a failed open, a short write or a failed flush, the previous preview file is kept,
    // because m_previewFile is not yet replaced.
    if (!file->open() || file->write(pdf) != pdf.size() || !file->flush())
        return {};
    // The previous preview's temporary file is destroyed here; the new one lasts until the next
    // preview or the end of the session.
    m_previewFile = std::move(file);
    return QUrl::fromLocalFile(m_previewFile->fileName()).toString();
}

} // namespace marqen::app
