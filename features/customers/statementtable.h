#pragma once

#include "features/accounts/accountstatement.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace marqen::app::screens {

// What the statement screen writes: its texts in either language, the table's rows and the figures.
class StatementTable
{
public:
    [[nodiscard]] static QString text(const QString &key, bool arabic);
    // Every text of the screen by key, for the page to bind to.
    [[nodiscard]] static QVariantMap texts(bool arabic);

    // One map per line: date, description, reference, debit, credit, balance ("—" for an empty side), and
    // inFavour (the running balance is a credit in the customer's favour) with its note.
    [[nodiscard]] static QVariantList rows(const customers::AccountStatement &statement, bool arabic);
    // opening, debit, credit, closing (with the currency symbol) and closingInFavour.
    [[nodiscard]] static QVariantMap figures(const customers::AccountStatement &statement);
    // "N حركات".
    [[nodiscard]] static QString countText(qsizetype lines, bool arabic);
    // The ledger's Arabic movement labels in the page's language.
    [[nodiscard]] static QString description(const QString &ledgerLabel, bool arabic);
};

} // namespace marqen::app::screens
