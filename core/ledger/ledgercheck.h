#pragma once

#include <QString>

#include <vector>

namespace SQLite {
class Database;
}

namespace marqen::ledger {

// Whether a ledger is whole: SQLite's own integrity check, then the rules every write of this program keeps —
// a posted invoice has its one charge entry, a payment its one receipt entry, every entry its source, every
// line and terms row its invoice, every outbox row a known kind, a readable payload and an existing record.
class LedgerCheck final
{
public:
    LedgerCheck() = delete;

    struct Fault
    {
        // "integrity", "invoice_charge", "payment_receipt", "entry_source", "invoice_part", "outbox".
        QString rule;
        // The record concerned (an id), empty for a fault of the file.
        QString record;
        QString text;
    };

    // At most this many faults of SQLite's own check are listed; the rest are the same story.
    static constexpr int kIntegrityLimit = 20;

    [[nodiscard]] static std::vector<Fault> run(SQLite::Database &connection);
};

} // namespace marqen::ledger
