/*
 * Shared base for correction dialogs. It looks up bilingual words, where the area's table wins
 * over a shared table, and holds the typed reason and a busy flag. Every change emits `changed`.
 * `submitCorrection` runs an area's write as a coroutine. It maps a thrown message to the area's
 * refusal words, and on success clears the form and emits `corrected`.
 */
#include "features/accounts/correctioncontroller.h"

#include "core/settings/localeservice.h"
#include "core/settings/noticeservice.h"

#include <QPointer>

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>

namespace marqen::accounts {

namespace {

using Text = app::BilingualText;

// clang-format off
constexpr std::array kSharedTexts{
    Text{"reason_label", "سبب التصحيح", "Reason"},
    Text{"reason_hint", "اكتب السبب (مطلوب)", "Write the reason (required)"},
    Text{"cancel", "تراجع", "Cancel"},
    Text{"reason_required", "اكتب سبب التصحيح", "Write the reason for the correction"},
    Text{"failed", "تعذر حفظ التصحيح", "Could not save the correction"},
};
// clang-format on

} // namespace

CorrectionController::CorrectionController(std::span<const app::BilingualText> words, settings::NoticeService &notices,
                                           settings::LocaleService &locale, QObject *parent)
    : QObject(parent)
    , m_words(words)
    , m_notices(notices)
    , m_locale(locale)
{
    // A language switch re-emits `changed`, so the `texts` property and the properties that share
    // its signal are read again.
    connect(&m_locale, &settings::LocaleService::localeChanged, this, &CorrectionController::changed);
}

QString CorrectionController::textIn(std::span<const app::BilingualText> words, const QString &key, bool arabic)
{
    // The whole lookup goes to the area table when that table holds the key at all; otherwise it
    // goes to the shared table.
    const bool own = std::any_of(words.begin(), words.end(), [&key](const app::BilingualText &w) {
        return key == QLatin1String(w.key);
    });
    return app::bilingualText(own ? words : std::span<const app::BilingualText>(kSharedTexts), key, arabic);
}

bool CorrectionController::arabic() const
{
    return m_locale.isArabic();
}

QString CorrectionController::t(const char *key) const
{
    return textIn(m_words, QLatin1String(key), arabic());
}

QVariantMap CorrectionController::texts() const
{
    // Area words are inserted after the shared ones, so an area key replaces a shared key of the
    // same name.
    QVariantMap all = app::bilingualTexts(kSharedTexts, arabic());
    all.insert(app::bilingualTexts(m_words, arabic()));
    return all;
}

void CorrectionController::setReasonText(const QString &text)
{
    // An equal text emits nothing, which avoids a redundant notify.
    if (m_reason == text)
        return;
    m_reason = text;
    emit changed();
}

QString CorrectionController::reasonProblem() const
{
    // A reason of only whitespace counts as missing.
    return m_reason.trimmed().isEmpty() ? t("reason_required") : QString();
}

void CorrectionController::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit changed();
}

QCoro::Task<bool> CorrectionController::submitCorrection(QString problem, std::function<QCoro::Task<>()> write,
                                                         Refusals refusals, const char *doneKey,
                                                         std::function<void()> written)
{
    // A second submit while a write runs returns false without showing a notice.
    if (m_busy)
        co_return false;
    if (!problem.isEmpty()) {
        m_notices.showErrorSnack(problem);
        co_return false;
    }
    setBusy(true);
    // The dialog's page may close while the write runs: what comes after it checks that this is still there.
    QPointer<CorrectionController> self(this);
    // The notice service and the failure text are taken before the first suspension, so the catch
    // block never reads `this`.
    settings::NoticeService &notices = m_notices;
    const QString failed = t("failed");
    bool done = false;
    try {
        // GCC 12 destroys temporaries of a co_await expression twice: the task gets a statement of its own.
        auto writing = write();
        co_await std::move(writing);
        done = true;
    } catch (const std::exception &e) {
        // The exception's `what()` must equal a refusal's message exactly. The first match wins,
        // and any other message shows the generic failure text.
        const auto refusal = std::find_if(refusals.begin(), refusals.end(),
                                          [&e](const auto &r) { return std::strcmp(r.first, e.what()) == 0; });
        notices.showErrorSnack(refusal != refusals.end() ? refusal->second : failed);
    }
    if (!self)
        co_return done;
    // On failure only busy is cleared: the typed reason stays for another try.
    setBusy(false);
    if (done) {
        // `written` runs before the success notice and the virtual `reset`.
        if (written)
            written();
        m_notices.showSuccessSnack(t(doneKey));
        reset();
        emit corrected();
    }
    co_return done;
}

} // namespace marqen::accounts
