#pragma once

#include "core/documents/excelexportservice.h"
#include "features/accounts/agingreport.h"

namespace marqen::accounts {

// The report as the workbook's aging worksheet, the same from the program's export and from marqen-cli: one row
// per late customer of `ledger`, in the report's order, then the totals.
[[nodiscard]] documents::AgingSheet agingSheet(const LedgerSnapshot &ledger, const AgingReport &report);

} // namespace marqen::accounts
