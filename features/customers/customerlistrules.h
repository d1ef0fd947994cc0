#pragma once

#include "features/accounts/accountsnapshot.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>

#include <cstdint>
#include <vector>

namespace marqen::app::screens {

struct CustomerListState
{
    QString search;
    int statusFilter = 0;
    int page = 0;
    bool newestFirst = true;
};

// The wide form's pager over the matching customers.
struct CustomerPager
{
    int matching = 0;
    int pageCount = 0;
    int page = 0; // the page shown: the stored one clamped to the pages there are
    int first = 0; // 1-based, 0 when nothing matches
    int last = 0;
    std::vector<int> numbers; // page indexes with a numbered button
    bool hasPrevious = false;
    bool hasNext = false;
};

struct StatusPill
{
    QString text;
    Tone tone = Tone::Settled;
};

struct CustomerFigures
{
    int customerCount = 0;
    std::int64_t totalDue = 0;
    int overdueCustomers = 0;
};

// The customers list's rules: who matches, in which order, on which page, and how each customer is labelled.
class CustomerListRules
{
public:
    enum StatusFilter { AllCustomers = 0, Owing = 1, Settled = 2, WithOverdue = 3 };
    static constexpr int kPageSize = 7;
    static constexpr int kBatchSize = 6;
    // Pages whose index differs from the shown one by less than this get a numbered button.
    static constexpr int kPageReach = 3;

    // The customers with a due that is overdue at `now`.
    [[nodiscard]] static QSet<QString> overdueSet(const std::vector<accounts::ScheduledDue> &dues, const QDateTime &now);
    // Positions in `data.customers` of the matching customers, sorted as the state asks.
    [[nodiscard]] static std::vector<int> matching(const AccountSnapshot &data, const CustomerListState &state,
                                                   const QSet<QString> &overdue);
    [[nodiscard]] static CustomerFigures figures(const AccountSnapshot &data, const QSet<QString> &overdue);
    // For the given customers: id → the latest of creation, invoice and payment dates (milliseconds).
    [[nodiscard]] static QHash<QString, std::int64_t> lastDealings(const AccountSnapshot &data,
                                                                   const QSet<QString> &customerIds);
    // For the given customers: id → number of invoices of every status.
    [[nodiscard]] static QHash<QString, int> invoiceCounts(const AccountSnapshot &data, const QSet<QString> &customerIds);

    [[nodiscard]] static CustomerPager pager(int matching, int page);
    [[nodiscard]] static QString pagerText(const CustomerPager &pager, bool arabic);
    // The narrow form's cards: (page + 1) batches, no more than match.
    [[nodiscard]] static int cardsShown(int matching, int page);

    [[nodiscard]] static StatusPill widePill(const ledger::CustomerBalanceSummary *balance, bool arabic);
    [[nodiscard]] static StatusPill narrowPill(const ledger::CustomerBalanceSummary *balance, bool overdue, bool arabic);
    // The narrow card's remaining amount: red for a customer with overdue dues, green in credit, plain otherwise.
    [[nodiscard]] static Tone narrowAmountTone(const ledger::CustomerBalanceSummary *balance, bool overdue);
};

} // namespace marqen::app::screens
