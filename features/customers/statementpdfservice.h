#pragma once

#include "core/documents/pdfservice.h"
#include "features/accounts/accountstatement.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace marqen::customers {

// A customer's account statement as an A4 document, flowing over as many pages as its lines need, each page
// numbered "page / pages". Arabic by default, right to left; in English it reads left to right with English labels
// and the same figures. Does not read the business profile: the caller says which language.
//
// Cells wrap within their column (a reference longer than its column continues on the next line inside the
// cell); the header row of the table is repeated at the top of every page the table continues on.
class StatementPdfService
{
public:
    explicit StatementPdfService(documents::DocumentAssets assets = {});

    // `forPrinting` says whether the document is meant for the printer or for sharing; the document is the same.
    // Throws StateError for a missing font.
    [[nodiscard]] QByteArray generate(const QString &customerName, const std::optional<QString> &phone,
                                      const AccountStatement &statement, bool forPrinting, bool arabic = true) const;

private:
    documents::DocumentAssets m_assets;
};

} // namespace marqen::customers
