/*
 * Drives the page shown when the ledger could not be opened and was set aside. It offers three
 * ways on: restore the account's cloud copy (signing in first if needed), import a reviewed backup
 * file, or start an empty ledger. follow reads the pending quarantine on each database change.
 * Steps move from Choose through SignIn, Working and Review. Each async branch guards itself with
 * a QPointer across its await. A settled result goes to finish, which settles the quarantine,
 * hides the page, posts a notice, navigates if it signed in here and starts a sync. Any other
 * result returns to Choose with m_problem and m_failure set for errorText.
 */
#include "app/shell/ledgerrecoverymodel.h"

#include "core/auth/authservice.h"
#include "core/backup/backupservice.h"
#include "core/base/errors.h"
#include "core/base/strictjson.h"
#include "core/ledger/databaseservice.h"
#include "core/ledger/ledgerfault.h"
#include "core/ledger/ledgeropener.h"
#include "core/ledger/ledgerquarantine.h"
#include "core/network/connectivityservice.h"
#include "core/settings/settingsstore.h"
#include "core/settings/localeservice.h"
#include "core/settings/noticeservice.h"
#include "core/sync/syncservice.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <qcoro/qcorotask.h>

namespace marqen::app {

namespace {

using backup::LedgerRecovery;
using Outcome = LedgerRecovery::Outcome;

// The page's bilingual rows. The %1 in explanation and cloud_detail is filled with a file name or
// an email wrapped in directional isolation marks.
constexpr BilingualText kTexts[] = {
    {"title", "تعذر فتح دفتر الحسابات", "The ledger could not be opened"},
    {"ways", "اختر كيف تكمل:", "Choose how to go on:"},
    {"cloud_title", "استعادة نسخة الكلاود للحساب", "Restore the account's cloud copy"},
    {"backup_title", "استيراد ملف نسخة احتياطية", "Import a backup file"},
    {"backup_detail", "اختر ملف نسخة (‎.json‎) صدّرته من قبل؛ تراجع محتواه قبل الاستيراد.",
     "Choose a backup file (.json) you exported before; you review it before it is imported."},
    {"empty_title", "البدء بدفتر فارغ", "Start an empty ledger"},
    {"empty_detail", "يبدأ دفترًا جديدًا فارغًا؛ يبقى الملف التالف محفوظًا جانبًا.",
     "Starts a new, empty ledger; the damaged file stays kept aside."},
    {"sign_in_title", "سجّل الدخول لاستعادة نسخة الكلاود", "Sign in to restore the cloud copy"},
    {"email", "البريد الإلكتروني", "Email"},
    {"password", "كلمة المرور", "Password"},
    {"sign_in_restore", "دخول واستعادة", "Sign in and restore"},
    {"back", "رجوع", "Back"},
    {"review_title", "مراجعة الاستيراد", "Review the import"},
    {"import_confirm", "استيراد إلى دفتر فارغ", "Import into the empty ledger"},
    {"cancel", "إلغاء", "Cancel"},
    {"choose_file", "اختيار ملف", "Choose a file"},
    {"backup_filter", "نسخ مارقن (*.json)", "Marqen backups (*.json)"},
    {"kept_label", "الملف التالف محفوظ باسم:", "The damaged file is kept as:"},
    {"explanation",
     "ملف الدفتر على هذا الجهاز تالف ولا يمكن قراءته (ربما بسبب انقطاع الكهرباء أو عطل في القرص). لم يُحذف شيء: "
     "احتفظنا به جانبًا في نفس المجلد باسم %1، ولن يُكتب فوقه.",
     "The ledger file on this device is damaged and cannot be read (perhaps a power cut or a disk fault). Nothing "
     "was deleted: it is kept aside in the same folder as %1 and will not be written over."},
    {"cloud_detail_signed_out", "يعيد آخر نسخة مزامنة من حسابك؛ تسجّل الدخول أولًا ويلزم اتصال بالإنترنت.",
     "Brings back the last synced copy of your account; you sign in first, and a connection is needed."},
    {"cloud_detail", "يعيد آخر نسخة مزامنة من الحساب %1؛ يلزم اتصال بالإنترنت.",
     "Brings back the last synced copy of %1; a connection is needed."},
    // What a recovery ended in.
    {"restored", "تمت استعادة نسخة الكلاود للحساب.", "The account's cloud copy was restored."},
    {"cloud_empty", "لا توجد بيانات في نسخة الكلاود لهذا الحساب؛ بدأ دفتر فارغ.",
     "The account has no data in the cloud; an empty ledger was started."},
    {"imported", "تم الاستيراد وحفظ الملف الأصلي محليًا", "Imported; the original file is kept on this device."},
    {"already_imported", "هذه النسخة مستوردة بالفعل؛ لم تتكرر البيانات",
     "This backup was already imported; nothing was repeated."},
    {"started_empty", "بدأ دفتر فارغ؛ الملف التالف محفوظ جانبًا.",
     "An empty ledger was started; the damaged file is kept aside."},
    {"needs_sign_in", "سجّل الدخول أولًا لاستعادة نسخة الكلاود.", "Sign in first to restore the cloud copy."},
    {"failed", "لم تكتمل الاستعادة ولم يتغير شيء. أعد المحاولة أو اختر طريقة أخرى.",
     "The recovery did not complete and nothing changed. Try again or choose another way."},
};

QString word(const char *key, bool arabic)
{
    return bilingualText(kTexts, QString::fromLatin1(key), arabic);
}

// A file name reads left to right inside Arabic text.
QString isolated(const QString &text)
{
    // U+2066 (left-to-right isolate) and U+2069 (pop directional isolate) keep a path or an
    // address in its own order inside right-to-left text.
    return QChar(0x2066) + text + QChar(0x2069);
}

// Only Arabic sentences need the marks.
QString isolated(const QString &text, bool arabic)
{
    return arabic ? isolated(text) : text;
}

} // namespace

// LiveTexts gets the same rows, and its textsChanged is forwarded so a language switch refreshes
// every property. follow runs once so that a quarantine found before construction shows the page
// at once.
LedgerRecoveryModel::LedgerRecoveryModel(Services services, QObject *parent)
    : LiveTexts(services.locale, kTexts, parent)
    , m_services(std::move(services))
{
    connect(this, &LiveTexts::textsChanged, this, &LedgerRecoveryModel::changed);
    connect(&m_services.database, &ledger::DatabaseService::databaseChanged, this, &LedgerRecoveryModel::follow);
    if (m_services.auth)
        connect(m_services.auth, &auth::AuthService::sessionChanged, this, &LedgerRecoveryModel::changed);
    follow();
}

// Only a pending quarantine sets the fields. With none, m_shown and both paths keep their values
// and only changed is emitted.
void LedgerRecoveryModel::follow()
{
    const auto pending = ledger::LedgerOpener::pendingFor(m_services.database);
    if (pending) {
        m_shown = true;
        m_keptPath = pending->keptPath;
        m_ledgerPath = pending->ledgerPath;
    }
    // Signing in on the page opens the account's own ledger, which has no recovery of its own: the page stays
    // until the restore it was asked for has ended.
    emit changed();
}

QString LedgerRecoveryModel::explanation(const QString &keptPath, bool arabic)
{
    // Only the file name goes into the sentence. keptText below shows the full path, isolated in
    // both languages.
    return word("explanation", arabic).arg(isolated(QFileInfo(keptPath).fileName(), arabic));
}

QString LedgerRecoveryModel::explanation() const
{
    return explanation(m_keptPath, arabic());
}

QString LedgerRecoveryModel::keptText() const
{
    return word("kept_label", arabic()) + QLatin1Char(' ') + isolated(m_keptPath);
}

// An empty email selects the signed-out wording, which asks for a sign-in first.
QString LedgerRecoveryModel::cloudDetail(const QString &signedInEmail, bool arabic)
{
    if (signedInEmail.isEmpty())
        return word("cloud_detail_signed_out", arabic);
    return word("cloud_detail", arabic).arg(isolated(signedInEmail, arabic));
}

QString LedgerRecoveryModel::cloudDetail() const
{
    QString email;
    if (m_services.auth && m_services.auth->session())
        email = m_services.auth->session()->email;
    return cloudDetail(email, arabic());
}

// Each outcome other than Failed has its own row. Failed falls through to the result's message
// when there is one, otherwise to the generic failed row.
QString LedgerRecoveryModel::outcomeText(const LedgerRecovery::Result &result, bool arabic)
{
    switch (result.outcome) {
    case Outcome::Restored:
        return word("restored", arabic);
    case Outcome::CloudEmpty:
        return word("cloud_empty", arabic);
    case Outcome::Imported:
        return word("imported", arabic);
    case Outcome::AlreadyImported:
        return word("already_imported", arabic);
    case Outcome::StartedEmpty:
        return word("started_empty", arabic);
    case Outcome::NeedsSignIn:
        return word("needs_sign_in", arabic);
    case Outcome::Failed:
        break;
    }
    if (!result.message.isEmpty()) {
        // A storage fault in the page's language; the import's and sync's own refusals as they stand.
        return ledger::LedgerFault::ownerText(result.message, arabic);
    }
    return word("failed", arabic);
}

// An Outcome problem reads m_failure. A SignIn problem shows the auth service's text captured when
// sign-in failed, or a fallback when that text was empty.
QString LedgerRecoveryModel::errorText() const
{
    const bool ar = arabic();
    switch (m_problem) {
    case Problem::None:
        return {};
    case Problem::Offline:
        return ar ? QStringLiteral("لا يوجد اتصال بالإنترنت؛ اتصل ثم أعد المحاولة، أو اختر طريقة أخرى.")
                  : QStringLiteral("There is no connection; connect and try again, or choose another way.");
    case Problem::SignIn:
        return m_signInError.isEmpty() ? (ar ? QStringLiteral("تعذر تسجيل الدخول.") : QStringLiteral("Could not sign in."))
                                       : m_signInError;
    case Problem::Outcome:
        break;
    }
    return outcomeText(m_failure, ar);
}

// Empty unless working. m_importing picks the import wording for both parsing and writing a
// backup, and the restore wording otherwise.
QString LedgerRecoveryModel::busyText() const
{
    if (m_step != Step::Working)
        return {};
    const bool ar = arabic();
    if (m_importing)
        return ar ? QStringLiteral("جارٍ الاستيراد…") : QStringLiteral("Importing…");
    return ar ? QStringLiteral("جارٍ الاستعادة…") : QStringLiteral("Restoring…");
}

// Emits only on a real step change, so callers that also change other fields emit again
// themselves.
void LedgerRecoveryModel::setStep(Step step)
{
    if (m_step == step)
        return;
    m_step = step;
    emit changed();
}

// m_failure is read only when the problem is Outcome.
void LedgerRecoveryModel::fail(Problem problem, LedgerRecovery::Result result)
{
    m_problem = problem;
    m_failure = std::move(result);
    emit changed();
}

// m_signedInHere is cleared before the landing route is awaited, so a later finish does not
// navigate a second time. The route reaches QML through the navigate signal.
void LedgerRecoveryModel::finish(const LedgerRecovery::Result &result)
{
    // Signing in switched to the account's ledger; the damaged one it replaced has had its answer too.
    if (!m_ledgerPath.isEmpty())
        ledger::LedgerQuarantine::settle(m_ledgerPath);
    m_problem = Problem::None;
    m_plan.reset();
    m_reviewText.clear();
    m_importing = false;
    m_step = Step::Choose;
    m_shown = false;
    emit changed();
    if (m_services.notices)
        m_services.notices->success(outcomeText(result, arabic()));
    if (m_signedInHere && m_services.auth) {
        m_signedInHere = false;
        QCoro::connect(m_services.auth->landingRoute(), this, [this](const QString &route) { emit navigate(route); });
    }
    // The background work held for the owner's choice goes on now.
    if (sync::SyncService *sync = m_services.currentSync ? m_services.currentSync() : nullptr)
        QCoro::connect(sync->syncNow(sync::SyncService::Trigger::User), this, [](bool) {});
}

void LedgerRecoveryModel::restoreFromCloud()
{
    if (busy())
        return;
    m_problem = Problem::None;
    if (!m_services.auth || !m_services.auth->isAuthenticated()) {
        setStep(Step::SignIn);
        // setStep stays silent when the step is already SignIn, but m_problem was just cleared, so
        // the page is told anyway.
        emit changed();
        return;
    }
    QCoro::connect(restoring(), this, [] {});
}

// Connectivity is checked first, then the sync service. The user id is nullopt when there is no
// session. A result that is not settled returns the page to Choose, with that result as the
// failure.
QCoro::Task<> LedgerRecoveryModel::restoring()
{
    if (!m_services.connectivity || !m_services.connectivity->isOnline()) {
        setStep(Step::Choose);
        fail(Problem::Offline);
        co_return;
    }
    sync::SyncService *sync = m_services.currentSync ? m_services.currentSync() : nullptr;
    if (!sync) {
        setStep(Step::Choose);
        fail(Problem::Outcome);
        co_return;
    }
    m_importing = false;
    setStep(Step::Working);
    QPointer<LedgerRecoveryModel> self(this);
    const std::optional<QString> user =
        m_services.auth && m_services.auth->session() ? std::optional<QString>(m_services.auth->session()->userId)
                                                     : std::nullopt;
    auto running = LedgerRecovery::restoreFromCloud(m_services.database, *sync, user);
    const LedgerRecovery::Result result = co_await std::move(running);
    if (!self)
        co_return;
    if (result.settled()) {
        finish(result);
        co_return;
    }
    setStep(Step::Choose);
    fail(Problem::Outcome, result);
}

void LedgerRecoveryModel::signInAndRestore(const QString &email, const QString &password)
{
    if (busy() || !m_services.auth)
        return;
    // The email is trimmed; the password is passed exactly as typed.
    QCoro::connect(signingIn(email.trimmed(), password), this, [] {});
}

// A refused sign-in returns to the SignIn step and keeps the auth service's error text. An
// accepted one marks m_signedInHere so finish navigates, then runs the restore in the same
// coroutine, with its own offline check.
QCoro::Task<> LedgerRecoveryModel::signingIn(QString email, QString password)
{
    m_problem = Problem::None;
    m_importing = false;
    setStep(Step::Working);
    QPointer<LedgerRecoveryModel> self(this);
    auto signing = m_services.auth->signIn(std::move(email), std::move(password));
    const bool accepted = co_await std::move(signing);
    if (!self)
        co_return;
    if (!accepted) {
        m_signInError = m_services.auth->errorText();
        setStep(Step::SignIn);
        fail(Problem::SignIn);
        co_return;
    }
    m_signedInHere = true;
    auto restoringNow = restoring();
    co_await std::move(restoringNow);
}

void LedgerRecoveryModel::chooseBackup(const QUrl &file)
{
    // A local file URL becomes a path; any other URL is passed on as its string form.
    chooseBackupPath(file.isLocalFile() ? file.toLocalFile() : file.toString());
}

// The size limit is checked before the whole file is read. file.isOpen() tells the two failures
// apart: an opened but oversized file gets one message, and a file that could not be opened gets
// the other. Neither case changes the step.
void LedgerRecoveryModel::chooseBackupPath(const QString &path)
{
    if (busy() || path.isEmpty())
        return;
    QFile file(path);
    QByteArray text;
    if (!file.open(QIODevice::ReadOnly) || file.size() > static_cast<qint64>(kStrictJsonMaxBytes)) {
        fail(Problem::Outcome, {Outcome::Failed, file.isOpen() ? QStringLiteral("ملف النسخة غير صالح")
                                                               : QStringLiteral("تعذر الاستيراد. لم يتم تغيير الدفتر.")});
        return;
    }
    text = file.readAll();
    QCoro::connect(preparing(std::move(text)), this, [] {});
}

// The plan is only parsed here, against the current account, and kept for review; confirmImport
// writes it. A FormatError shows its own text, and any other exception shows a generic message.
QCoro::Task<> LedgerRecoveryModel::preparing(QByteArray text)
{
    m_problem = Problem::None;
    m_importing = true;
    setStep(Step::Working);
    QPointer<LedgerRecoveryModel> self(this);
    std::optional<backup::BackupImportPlan> plan;
    QString failure;
    try {
        auto parsing = backup::BackupService::preparePlanAsync(std::move(text), m_services.database.currentAccount(), {});
        plan.emplace(co_await std::move(parsing));
    } catch (const FormatError &e) {
        failure = marqen::errorText(e);
    } catch (const std::exception &) {
        failure = QStringLiteral("تعذر الاستيراد. لم يتم تغيير الدفتر.");
    }
    if (!self)
        co_return;
    m_importing = false;
    if (!plan) {
        setStep(Step::Choose);
        fail(Problem::Outcome, {Outcome::Failed, failure});
        co_return;
    }
    m_reviewText = backup::BackupService::reviewText(*plan);
    m_plan = std::move(plan);
    setStep(Step::Review);
    emit changed();
}

void LedgerRecoveryModel::confirmImport()
{
    if (busy() || !m_plan)
        return;
    QCoro::connect(importing(), this, [] {});
}

// The plan is moved into the import and emptied at once, so a failed import needs a new file
// choice. A failure also clears the review text and returns the page to Choose.
QCoro::Task<> LedgerRecoveryModel::importing()
{
    m_importing = true;
    setStep(Step::Working);
    QPointer<LedgerRecoveryModel> self(this);
    auto writing = LedgerRecovery::importPlan(m_services.database, m_services.settings, std::move(*m_plan));
    m_plan.reset();
    const LedgerRecovery::Result result = co_await std::move(writing);
    if (!self)
        co_return;
    m_importing = false;
    if (result.settled()) {
        finish(result);
        co_return;
    }
    m_reviewText.clear();
    setStep(Step::Choose);
    fail(Problem::Outcome, result);
}

void LedgerRecoveryModel::startEmpty()
{
    if (busy())
        return;
    // Synchronous, and whatever result comes back goes to finish, with no settled check.
    finish(LedgerRecovery::startEmpty(m_services.database));
}

// Leaves SignIn or Review for Choose, dropping any prepared plan and its review. busy() blocks it
// while work runs.
void LedgerRecoveryModel::back()
{
    if (busy())
        return;
    m_plan.reset();
    m_reviewText.clear();
    m_problem = Problem::None;
    setStep(Step::Choose);
    emit changed();
}

} // namespace marqen::app
