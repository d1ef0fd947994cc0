/*
 * Backs the print dialog with the question the window's print prompt is asking. load() copies the
 * printers (default first), the page size and any unavailable printer from the prompt, then
 * selects the first printer and one copy. The dialog's choice goes back to the prompt through
 * accept(), saveInstead() or cancel(). Its words come from kRows in the language LocaleService
 * gives, and a language change is re-announced as questionChanged.
 */
#include "app/shell/printdialogmodel.h"

#include "app/qmltypes.h"
#include "core/documents/printwords.h"
#include "core/documents/windowprintprompt.h"
#include "core/settings/localeservice.h"

#include <QLocale>

#include <algorithm>
#include <array>

namespace marqen::app {

namespace {

using Row = BilingualText;

// clang-format off
constexpr std::array kRows{
    Row{"title", "طباعة", "Print"},
    Row{"printer", "الطابعة", "Printer"},
    Row{"paper", "الورق", "Paper"},
    Row{"copies", "عدد النسخ", "Copies"},
    Row{"print", "طباعة", "Print"},
    Row{"cancel", "إلغاء", "Cancel"},
    Row{"no_printer", "لا توجد طابعة مثبتة", "No printer is installed"},
    Row{"no_printer_hint", "احفظ المستند ملف PDF لتطبعه أو ترسله لاحقًا.",
        "Save the document as a PDF file to print or send it later."},
    Row{"save_pdf", "حفظ PDF", "Save PDF"},
    // After the name of the system's default printer.
    Row{"default_mark", " (افتراضية)", " (default)"},
};
// clang-format on

} // namespace

namespace PrintDialogRules {

std::vector<documents::InstalledPrinter> ordered(std::vector<documents::InstalledPrinter> printers)
{
    // stable_partition moves default printers to the front and keeps the rest in their order: [A,
    // B (default), C] becomes [B, A, C].
    std::stable_partition(printers.begin(), printers.end(),
                          [](const documents::InstalledPrinter &p) { return p.isDefault; });
    return printers;
}

int clampCopies(int copies)
{
    return std::clamp(copies, PrintDialogModel::minCopies(), PrintDialogModel::maxCopies());
}

QString copiesText(int copies)
{
    return QString::number(copies);
}

std::optional<int> copiesFromText(const QString &text)
{
    // Digits are tried in the C locale first, then in the Egyptian Arabic locale for Arabic-Indic
    // digits; unparsable text gives nullopt, and a parsed number out of range is clamped, not
    // refused.
    const QString trimmed = text.trimmed();
    bool ok = false;
    int copies = QLocale::c().toInt(trimmed, &ok);
    if (!ok)
        copies = QLocale(QLocale::Arabic, QLocale::Egypt).toInt(trimmed, &ok);
    if (!ok)
        return std::nullopt;
    return clampCopies(copies);
}

QString label(const documents::InstalledPrinter &printer, bool arabic)
{
    // A printer without a name is shown by its id; a default one gets the "default_mark" text,
    // which starts with its own space.
    const QString name = printer.name.isEmpty() ? printer.id : printer.name;
    if (!printer.isDefault)
        return name;
    return name + bilingualText(kRows, QStringLiteral("default_mark"), arabic);
}

} // namespace PrintDialogRules

// The QML-constructed form takes the prompt and locale services from the QML service registry.
PrintDialogModel::PrintDialogModel(QObject *parent)
    : PrintDialogModel(qmlServiceRegistry().get<documents::WindowPrintPrompt>(),
                       qmlServiceRegistry().get<settings::LocaleService>(), parent)
{
}

PrintDialogModel::PrintDialogModel(documents::WindowPrintPrompt &prompt, settings::LocaleService &locale,
                                   QObject *parent)
    : LiveTexts(locale, kRows, parent), m_prompt(prompt)
{
    // Re-announcing the question on a language change makes the printer labels, paper text and
    // unavailable text be read again in the new language.
    connect(this, &LiveTexts::textsChanged, this, &PrintDialogModel::questionChanged);
}

QStringList PrintDialogModel::printerLabels() const
{
    QStringList labels;
    for (const auto &printer : m_printers)
        labels << PrintDialogRules::label(printer, arabic());
    return labels;
}

QString PrintDialogModel::paperText() const
{
    return m_page.isEmpty() ? QString() : documents::PrintWords::paper(m_page, arabic());
}

QString PrintDialogModel::unavailableText() const
{
    return m_unavailable.isEmpty() ? QString() : documents::PrintWords::unavailable(m_unavailable, arabic());
}

QString PrintDialogModel::printerId() const
{
    // -1 (no printers) or any index out of range gives an empty id, which accept() treats as
    // nothing to print on.
    if (m_printerIndex < 0 || m_printerIndex >= int(m_printers.size()))
        return {};
    return m_printers[size_t(m_printerIndex)].id;
}

void PrintDialogModel::setPrinterIndex(int index)
{
    // With 3 printers, 5 becomes 2 and -4 becomes 0; with none, any index becomes -1.
    index = m_printers.empty() ? -1 : std::clamp(index, 0, int(m_printers.size()) - 1);
    if (index == m_printerIndex)
        return;
    m_printerIndex = index;
    emit printerIndexChanged();
}

void PrintDialogModel::setCopies(int copies)
{
    copies = PrintDialogRules::clampCopies(copies);
    if (copies == m_copies)
        return;
    m_copies = copies;
    emit copiesChanged();
}

void PrintDialogModel::load()
{
    const auto &question = m_prompt.question();
    // With no question, the printer list is empty and the page size and unavailable name are empty
    // too.
    m_printers = question ? PrintDialogRules::ordered(question->printers) : std::vector<documents::InstalledPrinter>{};
    m_page = question ? question->pageMillimetres : QSizeF();
    m_unavailable = question ? question->unavailablePrinter : QString();
    emit questionChanged();
    m_printerIndex = -2; // so that the next line always announces the choice
    setPrinterIndex(0);
    // The old count is cleared first, as the printer index is, so that the change check in
    // setCopies() compares against a reset value and not the previous dialog's count.
    m_copies = 0;
    setCopies(1);
}

void PrintDialogModel::accept()
{
    // With no printer selected, accepting cancels the prompt instead of printing.
    if (printerId().isEmpty())
        m_prompt.cancel();
    else
        m_prompt.print(printerId(), m_copies);
}

void PrintDialogModel::saveInstead()
{
    m_prompt.saveInstead();
}

void PrintDialogModel::cancel()
{
    m_prompt.cancel();
}

} // namespace marqen::app
