#pragma once

#include <QDateTime>
#include <QRandomGenerator>
#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>

namespace marqen::ledger {
class DatabaseService;
}

namespace marqen::cli {

// A believable small shop for a newcomer's first look: customers, a catalog with photos, cash, credit and
// installment invoices over the last eight months and the payments made on them, some on time, some late and
// some missing. Written through the repositories, as the screens write, so it syncs like typed-in data.
// The same seed gives the same shop relative to `now`.
class DemoShop
{
public:
    struct Summary
    {
        int customers = 0;
        int categories = 0;
        int products = 0;
        int cashInvoices = 0;
        int creditInvoices = 0;
        int installmentInvoices = 0;
        // Upfront payments of invoices included.
        int payments = 0;
        // Amounts in minor units: invoiced net of discounts, and received.
        std::int64_t invoicedMinor = 0;
        std::int64_t receivedMinor = 0;
    };

    static constexpr quint32 kDefaultSeed = 1;
    static constexpr int kCustomerCount = 40;
    static constexpr int kHistoryMonths = 8;

    DemoShop(ledger::DatabaseService &database, quint32 seed, QDateTime now);

    QCoro::Task<Summary> fill();

private:
    ledger::DatabaseService *m_database;
    QRandomGenerator m_random;
    QDateTime m_now;
};

} // namespace marqen::cli
