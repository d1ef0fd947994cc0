#pragma once

#include "core/ledger/ledgermodels.h"
#include "features/accounts/invoiceterms.h"
#include "features/accounts/scheduleddue.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <cstdint>
#include <vector>

namespace marqen::app {

// What the invoices page shows, decided over the account data: matching, month keys, figures and pages.
namespace invoicelist {

inline constexpr int kWidePageSize = 8;
inline constexpr int kNarrowBatch = 6;
// Pages whose index differs from the shown one by less than this get a button.
inline constexpr int kPagerReach = 3;

struct Filters
{
    QString search;
    QString method = QStringLiteral("all"); // "all", "cash", "credit", "installments"
    QString status = QStringLiteral("all"); // "all", "posted", "draft", "voided"
    QString month = QStringLiteral("all");  // "all" or a month key
};

// Invoice id → its terms.
using TermsIndex = QHash<QString, const accounts::InvoiceTerms *>;
// Customer id → current name.
using NameIndex = QHash<QString, QString>;

[[nodiscard]] TermsIndex indexTerms(const std::vector<accounts::InvoiceTerms> &terms);
[[nodiscard]] NameIndex indexNames(const std::vector<ledger::CustomerModel> &customers);

// The method of the invoice's terms; "credit" without terms.
[[nodiscard]] QString paymentMethod(const ledger::InvoiceModel &invoice, const TermsIndex &terms);
// Year "/" two-digit month of the invoice date (local time).
[[nodiscard]] QString monthKey(const ledger::InvoiceModel &invoice);
// The distinct month keys, latest first.
[[nodiscard]] QStringList monthList(const std::vector<ledger::InvoiceModel> &invoices);
// The customer's current name; else the name the invoice came with; else empty.
[[nodiscard]] QString customerName(const ledger::InvoiceModel &invoice, const NameIndex &names);

// The invoices passing the filters, newest first (same date: higher id first, so the order is stable).
[[nodiscard]] std::vector<const ledger::InvoiceModel *> matchInvoices(const std::vector<ledger::InvoiceModel> &invoices,
                                                                      const NameIndex &names, const TermsIndex &terms,
                                                                      const Filters &filters);
// The dues whose customer name and invoice id contain the search, earliest due first.
[[nodiscard]] std::vector<accounts::ScheduledDue> matchDues(std::vector<accounts::ScheduledDue> dues,
                                                            const NameIndex &names, const QString &search);

struct Figures
{
    int invoiceCount = 0;
    std::int64_t invoiceValueMinor = 0; // total − discount over posted invoices
    int creditAndInstallmentCount = 0;
    std::int64_t overdueMinor = 0;
    int overdueCount = 0;

    friend bool operator==(const Figures &, const Figures &) = default;
};

[[nodiscard]] Figures figures(const std::vector<ledger::InvoiceModel> &invoices, const TermsIndex &terms,
                              const std::vector<accounts::ScheduledDue> &dues, const QDateTime &now);

// One page of the wide list.
struct Page
{
    int pageCount = 0;
    int page = 0;  // the stored page clamped to the pages there are
    int first = 0; // 1-based, 0 when nothing matches
    int last = 0;
    bool hasPrevious = false;
    bool hasNext = false;
    QList<int> buttons; // indexes of the pages that get a number button

    friend bool operator==(const Page &, const Page &) = default;
};

[[nodiscard]] Page page(int matching, int storedPage);
// "عرض 1 – 8 من 17 فاتورة" / "Showing 1 – 8 of 17 invoices".
[[nodiscard]] QString pageText(const Page &page, int matching, bool arabic);
// The narrow list's cards: (page + 1) batches of 6, at most all.
[[nodiscard]] int narrowShown(int matching, int page);

enum class Tone { Settled, Info, Warning, Muted, Overdue };
[[nodiscard]] QString methodLabel(const QString &method, bool arabic);
[[nodiscard]] Tone methodTone(const QString &method);
[[nodiscard]] QString statusLabel(const QString &status, bool arabic);
[[nodiscard]] Tone statusTone(const QString &status);
[[nodiscard]] QString dueStateLabel(accounts::ScheduledDue::State state, bool arabic);

} // namespace invoicelist

} // namespace marqen::app
