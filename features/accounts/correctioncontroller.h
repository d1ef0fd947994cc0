#pragma once

#include "features/accounts/bilingualtext.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <functional>
#include <span>
#include <utility>
#include <vector>

namespace marqen::settings {
class LocaleService;
class NoticeService;
}

namespace marqen::accounts {

// What the correction dialogs of every area share: the required reason, the busy state while a write runs, the
// words of the current language, and the write with its notices. Nothing is edited or deleted by a correction:
// each area's controller says what it writes and what its confirmation reads.
class CorrectionController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString reasonText READ reasonText WRITE setReasonText NOTIFY changed)
    // Every fixed label of the dialogs, by key.
    Q_PROPERTY(QVariant texts READ textsValue NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)

public:
    [[nodiscard]] const QString &reasonText() const { return m_reason; }
    void setReasonText(const QString &text);
    [[nodiscard]] QVariantMap texts() const;
    [[nodiscard]] QVariant textsValue() const { return texts(); }
    [[nodiscard]] bool busy() const { return m_busy; }

    // Clears what was typed (a dialog opens, or a correction was written).
    virtual void reset() = 0;

    // A word of `words`, else one shared by every correction dialog, in the given language; the key itself when
    // neither has it.
    [[nodiscard]] static QString textIn(std::span<const app::BilingualText> words, const QString &key, bool arabic);

signals:
    void changed();
    // A correction was written (the page reads its record again).
    void corrected();

protected:
    // `words`: the area's own words, which outlive the controller (a static table).
    CorrectionController(std::span<const app::BilingualText> words, settings::NoticeService &notices,
                         settings::LocaleService &locale, QObject *parent);

    [[nodiscard]] bool arabic() const;
    // The area's word, else the shared one.
    [[nodiscard]] QString t(const char *key) const;
    // Why the reason stops a correction; empty when there is one.
    [[nodiscard]] QString reasonProblem() const;
    void clearReason() { m_reason.clear(); }
    void setBusy(bool busy);

    // A refusal of the ledger (its error message) and the words the dialog shows for it.
    using Refusals = std::vector<std::pair<const char *, QString>>;

    // Writes one correction: refused with an error notice when `problem` is not empty or a write is running; else
    // `write` runs while busy. On success `written` runs, the notice `doneKey` shows, what was typed is cleared and
    // `corrected` is emitted; a failure shows its refusal's words (else "failed") and changes nothing. True when
    // written. The controller may be destroyed while the write runs: nothing of it is touched after that.
    QCoro::Task<bool> submitCorrection(QString problem, std::function<QCoro::Task<>()> write, Refusals refusals,
                                       const char *doneKey, std::function<void()> written);

private:
    std::span<const app::BilingualText> m_words;
    settings::NoticeService &m_notices;
    settings::LocaleService &m_locale;
    QString m_reason;
    bool m_busy = false;
};

} // namespace marqen::accounts
