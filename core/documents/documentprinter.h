#pragma once

#include "core/base/errors.h"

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

// How a print the user was asked about ended. A job handed to the spooler counts as printed.
enum class PrintOutcome
{
    Printed,
    Cancelled,
    // No printer to print on: the user chose to save the document as a PDF file instead.
    SaveInstead,
};

// A printer that is not installed, refused the job or could not be reached to take it. The message is the
// spooler's reason; the screens put the printer's name before it.
class PrintError : public StateError
{
public:
    PrintError(QString printerName, const QString &reason) : StateError(reason), m_printerName(std::move(printerName))
    {
    }

    // The name the user knows the printer by (its description, else its identifier).
    [[nodiscard]] const QString &printerName() const { return m_printerName; }

private:
    QString m_printerName;
};

// Where finished PDF documents go to be printed. The system implementation talks to the installed printers;
// tests capture what would have been printed.
class DocumentPrinter
{
public:
    virtual ~DocumentPrinter() = default;

    // Listing failures give an empty list.
    [[nodiscard]] virtual std::vector<InstalledPrinter> installedPrinters() const = 0;
    // Prints `copies` copies straight to the printer with this identifier, without asking. Throws PrintError when
    // it is not installed or refuses the job, ArgumentError when the document cannot be read.
    virtual QCoro::Task<> printDirect(QByteArray pdf, QString documentName, QString printerId, int copies) = 0;
    // Lets the user choose a printer and the number of copies in the program's print dialog; finishes when the job
    // is handed over or the dialog is closed. `unavailablePrinter`: the stored printer that is no longer installed
    // (the dialog says so), else empty.
    virtual QCoro::Task<PrintOutcome> printWithDialog(QByteArray pdf, QString documentName,
                                                     QString unavailablePrinter) = 0;
};

} // namespace marqen::documents
