#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <vector>

namespace marqen::documents {

// One printer installed on this machine. `id` selects the same printer again on later runs.
struct InstalledPrinter
{
    QString id;
    QString name;
    bool isDefault = false;
};

// Where finished PDF documents go to be printed. The system implementation talks to the installed printers;
// tests capture what would have been printed.
class DocumentPrinter
{
public:
    virtual ~DocumentPrinter() = default;

    // Listing failures give an empty list.
    [[nodiscard]] virtual std::vector<InstalledPrinter> installedPrinters() const = 0;
    // Prints straight to the printer with this identifier, without asking. Throws when it is not installed or
    // the document cannot be read.
    virtual QCoro::Task<> printDirect(QByteArray pdf, QString documentName, QString printerId) = 0;
    // Lets the user choose in the system print dialog; finishes when the job is handed over or the dialog closed.
    virtual QCoro::Task<> printWithDialog(QByteArray pdf, QString documentName) = 0;
};

} // namespace marqen::documents
