#pragma once

#include "core/ledger/ledgermodels.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <vector>

namespace marqen::accounts {

struct InvoiceTerms;

// Installment amounts: principal / months rounded down, the last one also taking the remainder.
// Throws ArgumentError "Invalid installment plan" when principal < 0 or months is outside 1..120.
[[nodiscard]] std::vector<std::int64_t> installmentAmounts(std::int64_t principal, int months);

// The date of installment `index` (from 0): `index` months after `base`, on base's day of the month or the last
// day of a shorter month, at the first instant of that local day (see base::LocalDay).
[[nodiscard]] QDateTime installmentDate(const QDateTime &base, int index);

} // namespace marqen::accounts
