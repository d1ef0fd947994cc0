#include "features/customers/balancecorrectioncontroller.h"

#include "core/base/moneyutils.h"
#include "core/settings/localeservice.h"
#include "core/settings/noticeservice.h"
#include "features/accounts/bilingualtext.h"

#include <QPointer>

#include <array>

namespace marqen::customers {

namespace {

using base::MoneyUtils;

using Text = app::BilingualText;

// clang-format off
constexpr std::array kTexts{
    Text{"action", "تصحيح الرصيد", "Correct the balance"},
    Text{"title", "تصحيح رصيد العميل", "Correct the customer's balance"},
    Text{"raise", "إضافة على العميل", "Add to what is owed"},
    Text{"lower", "خصم من المستحق", "Take off what is owed"},
    Text{"amount_label", "المبلغ", "Amount"},
    Text{"reason_label", "سبب التصحيح", "Reason"},
    Text{"reason_hint", "اكتب السبب (مطلوب)", "Write the reason (required)"},
    Text{"confirm", "تسجيل التصحيح", "Record correction"},
    Text{"cancel", "تراجع", "Cancel"},
    Text{"raise_confirmation",
         "سيُضاف %1 على العميل بتاريخ اليوم مع سببه في كشف الحساب. لا يتغير أي قيد سابق.",
         "%1 is added to what the customer owes, dated today, with its reason on the statement. No earlier entry changes."},
    Text{"lower_confirmation",
         "سيُخصم %1 من المستحق على العميل بتاريخ اليوم مع سببه في كشف الحساب. لا يتغير أي قيد سابق.",
         "%1 is taken off what the customer owes, dated today, with its reason on the statement. No earlier entry changes."},
    Text{"amount_invalid", "أدخل مبلغًا أكبر من صفر", "Enter an amount above zero"},
    Text{"reason_required", "اكتب سبب التصحيح", "Write the reason for the correction"},
    Text{"done", "تم تسجيل تصحيح الرصيد", "Balance correction recorded"},
    Text{"failed", "تعذر حفظ التصحيح", "Could not save the correction"},
};
// clang-format on

} // namespace

BalanceCorrectionController::BalanceCorrectionController(CustomerRepository repository, settings::NoticeService &notices,
                                                         settings::LocaleService &locale, QObject *parent)
    : QObject(parent)
    , m_repository(std::move(repository))
    , m_notices(notices)
    , m_locale(locale)
{
    connect(&m_locale, &settings::LocaleService::localeChanged, this, &BalanceCorrectionController::changed);
}

QString BalanceCorrectionController::text(const QString &key, bool arabic)
{
    return app::bilingualText(kTexts, key, arabic);
}

QString BalanceCorrectionController::t(const char *key) const
{
    return text(QLatin1String(key), m_locale.isArabic());
}

void BalanceCorrectionController::setCustomerId(const QString &id)
{
    if (m_customerId == id)
        return;
    m_customerId = id;
    emit changed();
}

void BalanceCorrectionController::setAmountText(const QString &text)
{
    if (m_amountText == text)
        return;
    m_amountText = text;
    emit changed();
}

void BalanceCorrectionController::setRaises(bool raises)
{
    if (m_raises == raises)
        return;
    m_raises = raises;
    emit changed();
}

void BalanceCorrectionController::setReasonText(const QString &text)
{
    if (m_reason == text)
        return;
    m_reason = text;
    emit changed();
}

std::optional<std::int64_t> BalanceCorrectionController::changeMinor() const
{
    const std::optional<std::int64_t> amount = MoneyUtils::parseToMinor(m_amountText);
    if (!amount || *amount <= 0)
        return std::nullopt;
    return m_raises ? *amount : -*amount;
}

QString BalanceCorrectionController::problem() const
{
    if (!changeMinor())
        return t("amount_invalid");
    if (m_reason.trimmed().isEmpty())
        return t("reason_required");
    return {};
}

QString BalanceCorrectionController::confirmation() const
{
    const std::int64_t change = changeMinor().value_or(0);
    return t(m_raises ? "raise_confirmation" : "lower_confirmation")
        .arg(MoneyUtils::formatMinor(change < 0 ? -change : change));
}

QVariantMap BalanceCorrectionController::texts() const
{
    return app::bilingualTexts(kTexts, m_locale.isArabic());
}

void BalanceCorrectionController::reset()
{
    m_amountText.clear();
    m_reason.clear();
    m_raises = false;
    emit changed();
}

void BalanceCorrectionController::submit()
{
    QCoro::connect(submitAt(QDateTime::currentDateTime()), this, [](bool) {});
}

QCoro::Task<bool> BalanceCorrectionController::submitAt(QDateTime at)
{
    if (m_busy)
        co_return false;
    if (const QString reason = problem(); !reason.isEmpty()) {
        m_notices.showErrorSnack(reason);
        co_return false;
    }
    m_busy = true;
    emit changed();
    // The page may close while the write runs: what comes after it checks that this is still there.
    QPointer<BalanceCorrectionController> self(this);
    settings::NoticeService &notices = m_notices;
    const QString failed = t("failed");
    bool done = false;
    try {
        // GCC 12 destroys temporaries of a co_await expression twice: the task gets a statement of its own.
        auto adjusting = m_repository.adjustBalance(m_customerId, *changeMinor(), m_reason, at);
        co_await std::move(adjusting);
        done = true;
    } catch (const std::exception &) {
        notices.showErrorSnack(failed);
    }
    if (!self)
        co_return done;
    m_busy = false;
    emit changed();
    if (done) {
        m_notices.showSuccessSnack(t("done"));
        reset();
        emit corrected();
    }
    co_return done;
}

} // namespace marqen::customers
