/*
 * Holds the state of one balance correction dialog: the customer, the typed amount, its direction
 * and, through the base CorrectionController, the reason. changeMinor() turns the amount text and
 * direction into a signed minor-unit change, and problem(), confirmation() and submitAt() all read
 * it. submitAt() hands the current problem and a write closure to submitCorrection(). Every setter
 * emits changed() only when the value really changes. Words come from kTexts in the current
 * language.
 */
#include "features/customers/balancecorrectioncontroller.h"

#include "core/base/moneyutils.h"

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
    Text{"confirm", "تسجيل التصحيح", "Record correction"},
    Text{"raise_confirmation",
         "سيُضاف %1 على العميل بتاريخ اليوم مع سببه في كشف الحساب. لا يتغير أي قيد سابق.",
         "%1 is added to what the customer owes, dated today, with its reason on the statement. No earlier entry changes."},
    Text{"lower_confirmation",
         "سيُخصم %1 من المستحق على العميل بتاريخ اليوم مع سببه في كشف الحساب. لا يتغير أي قيد سابق.",
         "%1 is taken off what the customer owes, dated today, with its reason on the statement. No earlier entry changes."},
    Text{"amount_invalid", "أدخل مبلغًا أكبر من صفر", "Enter an amount above zero"},
    Text{"done", "تم تسجيل تصحيح الرصيد", "Balance correction recorded"},
};
// clang-format on

// The write, on copies: the dialog may close while it runs.
QCoro::Task<> adjust(CustomerRepository repository, QString customerId, std::int64_t change, QString reason, QDateTime at)
{
    auto adjusting = repository.adjustBalance(customerId, change, reason, at);
    co_await std::move(adjusting);
}

} // namespace

BalanceCorrectionController::BalanceCorrectionController(CustomerRepository repository, settings::NoticeService &notices,
                                                         settings::LocaleService &locale, QObject *parent)
    : CorrectionController(kTexts, notices, locale, parent)
    , m_repository(std::move(repository))
{
}

QString BalanceCorrectionController::text(const QString &key, bool arabic)
{
    return textIn(kTexts, key, arabic);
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

std::optional<std::int64_t> BalanceCorrectionController::changeMinor() const
{
    // Unparsable text, zero and negative amounts all give no change; e.g. if parsing gives 1250
    // with raises false, the result is -1250.
    const std::optional<std::int64_t> amount = MoneyUtils::parseToMinor(m_amountText);
    if (!amount || *amount <= 0)
        return std::nullopt;
    return m_raises ? *amount : -*amount;
}

QString BalanceCorrectionController::problem() const
{
    // The amount is checked before the reason, so an invalid amount hides any reason problem.
    if (!changeMinor())
        return t("amount_invalid");
    return reasonProblem();
}

QString BalanceCorrectionController::confirmation() const
{
    // With no valid amount this formats 0; the sign is dropped because the chosen text already
    // says which way the balance moves.
    const std::int64_t change = changeMinor().value_or(0);
    return t(m_raises ? "raise_confirmation" : "lower_confirmation")
        .arg(MoneyUtils::formatMinor(change < 0 ? -change : change));
}

void BalanceCorrectionController::reset()
{
    m_amountText.clear();
    clearReason();
    // Back to lowering, the value the member starts with.
    m_raises = false;
    emit changed();
}

void BalanceCorrectionController::submit()
{
    // The result is ignored; the continuation is tied to this object through QCoro::connect.
    QCoro::connect(submitAt(QDateTime::currentDateTime()), this, [](bool) {});
}

QCoro::Task<bool> BalanceCorrectionController::submitAt(QDateTime at)
{
    // Read before the write starts; with no valid amount this is 0, and problem() passed alongside
    // is then non-empty.
    const std::int64_t change = changeMinor().value_or(0);
    auto writing = submitCorrection(
        problem(),
        [repository = m_repository, customer = m_customerId, change, reason = reasonText(), at] {
            return adjust(repository, customer, change, reason, at);
        },
        {}, "done", {});
    co_return co_await std::move(writing);
}

} // namespace marqen::customers
