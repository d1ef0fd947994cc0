#pragma once

#include "core/documents/documentprinter.h"

#include <QSizeF>
#include <QString>

#include <qcoro/qcorotask.h>

#include <vector>

namespace marqen::documents {

// What the print dialog is asked: the installed printers, the paper the document was built for and the document.
struct PrintQuestion
{
    std::vector<InstalledPrinter> printers;
    // Size of the document's first page in millimetres.
    QSizeF pageMillimetres;
    int pageCount = 1;
    QString documentName;
    // The stored printer that is no longer installed; empty when there was none.
    QString unavailablePrinter;
};

// The user's answer.
struct PrintAnswer
{
    enum class Kind
    {
        Print,
        SaveInstead,
        Cancel,
    };
    Kind kind = Kind::Cancel;
    QString printerId;
    int copies = 1;
};

// Asks the user where and how often to print. The program's window shows its own dialog.
class PrintPrompt
{
public:
    virtual ~PrintPrompt() = default;
    // Throws StateError when there is nobody to ask.
    virtual QCoro::Task<PrintAnswer> ask(PrintQuestion question) = 0;
};

} // namespace marqen::documents
