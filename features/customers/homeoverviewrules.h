#pragma once

#include "features/accounts/accountsnapshot.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace marqen::app::screens {

struct HomeFigures
{
    std::int64_t totalDue = 0;
    std::int64_t todayCollection = 0;
    std::int64_t totalCollected = 0;
    int customerCount = 0;
    std::int64_t monthInstallments = 0;
    std::int64_t overdueAmounts = 0;
};

// One invoice or payment of the recent activity list.
struct ActivityRecord
{
    QString customerId;
    QString customerName; // "—" when no loaded customer has the id
    bool payment = false;
    std::int64_t dateMs = 0;
    std::int64_t amountMinor = 0;
    QString recordId;
    bool posted = false; // invoices only
    bool voided = false; // invoices only
};

struct ChartBar
{
    QDate day;
    std::int64_t amountMinor = 0;
    qreal height = 2;
};

// The figures and lists of the home overview, all computed afresh from one snapshot at one moment.
class HomeOverviewRules
{
public:
    enum ActivityFilter { AllActivity = 0, InvoicesOnly = 1, PaymentsOnly = 2 };
    static constexpr qreal kMinimumBarHeight = 2;
    static constexpr qreal kBarScale = 150;

    [[nodiscard]] static HomeFigures figures(const AccountSnapshot &data, const QDateTime &now);
    // Invoices then payments, kept by the filter and by the search text (a plain, case-sensitive part of the
    // customer name or the record id), newest first; the first `limit` of them.
    [[nodiscard]] static std::vector<ActivityRecord> activity(const AccountSnapshot &data, int filter,
                                                              const QString &search, const QString &unknownName,
                                                              std::size_t limit = SIZE_MAX);
    // The dues with something left to pay, earliest first.
    [[nodiscard]] static std::vector<accounts::ScheduledDue> openDues(const std::vector<accounts::ScheduledDue> &dues);
    // Positions of the customers with a loaded balance, largest outstanding balance first.
    [[nodiscard]] static std::vector<int> balancesOrder(const AccountSnapshot &data);
    // One bar per day of the last `days` days ending today, oldest first.
    [[nodiscard]] static std::vector<ChartBar> chart(const std::vector<ledger::PaymentModel> &payments,
                                                     const QDateTime &now, int days);
    // "متأخر 3 أيام", "يستحق اليوم", "غدًا", "بعد 5 أيام" and their English forms.
    [[nodiscard]] static QString dueLabel(const QDate &due, const QDate &today, bool arabic);
    // Red when overdue at `now`, orange when due today, grey-blue otherwise.
    [[nodiscard]] static Tone dueTone(const accounts::ScheduledDue &due, const QDateTime &now);
    // The start of `now`'s day (local), the first instant of the day when midnight is skipped.
    [[nodiscard]] static QDateTime startOfDay(const QDateTime &now);
};

} // namespace marqen::app::screens
