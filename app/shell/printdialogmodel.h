#pragma once

#include "features/accounts/bilingualtexts.h"
#include "core/documents/printprompt.h"

#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace marqen::documents {
class WindowPrintPrompt;
}

namespace marqen::app {

// The rules of the print dialog, apart from any window.
namespace PrintDialogRules {
// The system default first, the others in the order the system lists them.
[[nodiscard]] std::vector<documents::InstalledPrinter> ordered(std::vector<documents::InstalledPrinter> printers);
// 1 to 99.
[[nodiscard]] int clampCopies(int copies);
// The copies as the program writes every number, in Western digits in both languages.
[[nodiscard]] QString copiesText(int copies);
// What was typed, in Western or Arabic-Indic digits, kept between 1 and 99; nullopt when it is no number.
[[nodiscard]] std::optional<int> copiesFromText(const QString &text);
// What the drop-down shows for a printer: its name, and "(افتراضية)" after the system default.
[[nodiscard]] QString label(const documents::InstalledPrinter &printer, bool arabic);
} // namespace PrintDialogRules

// The program's own print dialog: which printer (the system default first and chosen), how many copies, the paper
// the document was built for; without any printer, the way to save the PDF instead. It answers the window's print
// prompt; every question asked is answered, so the waiting print always resumes.
class PrintDialogModel : public marqen::app::LiveTexts
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList printerLabels READ printerLabels NOTIFY questionChanged)
    Q_PROPERTY(int printerIndex READ printerIndex WRITE setPrinterIndex NOTIFY printerIndexChanged)
    Q_PROPERTY(bool hasPrinters READ hasPrinters NOTIFY questionChanged)
    Q_PROPERTY(int copies READ copies WRITE setCopies NOTIFY copiesChanged)
    Q_PROPERTY(int minCopies READ minCopies CONSTANT)
    Q_PROPERTY(int maxCopies READ maxCopies CONSTANT)
    Q_PROPERTY(QString paperText READ paperText NOTIFY questionChanged)
    // Said when the stored printer is no longer installed; empty otherwise.
    Q_PROPERTY(QString unavailableText READ unavailableText NOTIFY questionChanged)

public:
    explicit PrintDialogModel(QObject *parent = nullptr);
    PrintDialogModel(documents::WindowPrintPrompt &prompt, settings::LocaleService &locale, QObject *parent = nullptr);

    [[nodiscard]] QStringList printerLabels() const;
    [[nodiscard]] int printerIndex() const { return m_printerIndex; }
    [[nodiscard]] bool hasPrinters() const { return !m_printers.empty(); }
    [[nodiscard]] int copies() const { return m_copies; }
    [[nodiscard]] static int minCopies() { return 1; }
    [[nodiscard]] static int maxCopies() { return 99; }
    [[nodiscard]] QString paperText() const;
    [[nodiscard]] QString unavailableText() const;
    // The printer chosen now; empty without printers.
    [[nodiscard]] QString printerId() const;
    // The copies field's text both ways; an unreadable text keeps the copies as they are.
    Q_INVOKABLE static QString copiesText(int copies) { return PrintDialogRules::copiesText(copies); }
    Q_INVOKABLE int copiesFromText(const QString &text) const
    {
        return PrintDialogRules::copiesFromText(text).value_or(m_copies);
    }

    void setPrinterIndex(int index);
    void setCopies(int copies);

    // Takes the question the prompt is asking: the printers ordered, the default chosen, one copy.
    Q_INVOKABLE void load();
    Q_INVOKABLE void accept();
    Q_INVOKABLE void saveInstead();
    Q_INVOKABLE void cancel();

signals:
    void questionChanged();
    void printerIndexChanged();
    void copiesChanged();

private:
    documents::WindowPrintPrompt &m_prompt;
    std::vector<documents::InstalledPrinter> m_printers;
    QSizeF m_page;
    QString m_unavailable;
    int m_printerIndex = -1;
    int m_copies = 1;
};

} // namespace marqen::app
