// Commands over the documents: invoice and statement PDFs, the accounting workbook, printers and printing, and
// the business profile printed on invoices.
#include "cli/cliapp.h"

#include "core/ledger/localquerystream.h"
#include "core/settings/businessprofile.h"
#include "core/documents/documentfile.h"
#include "core/documents/documentsharer.h"
#include "core/documents/excelexportservice.h"
#include "core/documents/pdfservice.h"
#include "core/settings/settingsstore.h"
#include "core/documents/systemdocumentprinter.h"
#include "core/base/errors.h"
#include "core/base/localday.h"
#include "core/base/waitfor.h"
#include "features/accounts/accountdata.h"
#include "features/accounts/agingreport.h"
#include "features/accounts/agingsheet.h"
#include "features/collections/collectiondocuments.h"
#include "features/customers/customerrepository.h"
#include "features/customers/statementpdfservice.h"
#include "features/invoices/invoicerepository.h"
#include "features/payments/paymentreceipt.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QImage>

namespace marqen::cli {

namespace {

using nlohmann::ordered_json;
using settings::BusinessProfile;

// Turns command-line arguments into documents, printer jobs and business-profile changes. Each
// document command parses its options and reads the ledger through repositories or a settled
// AccountData bundle. It builds bytes with the PDF, statement, collection or spreadsheet services
// and hands them to writeDocument, which writes the file and reports it. PDF building goes through
// pdfService, which binds the settings store and the account from profileAccount, so documents and
// the profile commands see the same business profile. The profile commands load that profile, and
// profile set merges the given options over it, validates, saves and syncs before showing the
// result. This function returns a reference to the SettingsStore held by the context's registry,
// so reads and saves reach that one store.
settings::SettingsStore &settings(const CommandContext &ctx)
{
    return ctx.registry().get<settings::SettingsStore>();
}

// The account whose profile the command reads and writes: the one whose ledger is open (--account, else the
// signed-in user, MARQEN_EMAIL included), else the shared profile, as for every ledger command.
std::optional<QString> profileAccount(const CommandContext &ctx)
{
    // The account is asked of the open database on every call, so callers that need one account
    // throughout, such as pdfService and profileSet, read it once and keep it.
    return ctx.database().currentAccount();
}

// The CLI has no share sheet: documents are written to the path given on the command line.
class NoSharer final : public documents::DocumentSharer
{
public:
    // The co_return makes this body a coroutine, so the CliError is carried by the returned task
    // and raised where the task is awaited rather than at the call itself.
    QCoro::Task<> share(QByteArray, QString, QString, QString) override
    {
        throw CliError(QStringLiteral("marqen-cli cannot share; write the document to a file instead"));
        co_return;
    }
};

// The account is read once and captured by value in the lambda, so the service resolves the same
// profile however often it asks. Printing goes to the system printer and any share request fails
// through NoSharer.
documents::PdfService pdfService(const CommandContext &ctx)
{
    const std::optional<QString> account = profileAccount(ctx);
    return documents::PdfService(settings(ctx), [account] { return account; },
                                std::make_shared<documents::SystemDocumentPrinter>(), std::make_shared<NoSharer>());
}

// The file is written before anything is reported, so a write failure prints nothing. A relative
// path is reported resolved against the current directory, e.g. out.pdf gives "/tmp/out.pdf (5120
// bytes)" in text and the same path and count in JSON.
void writeDocument(const CommandContext &ctx, const QString &path, const QByteArray &bytes)
{
    documents::DocumentFile::write(path, bytes);
    const QString absolute = QFileInfo(path).absoluteFilePath();
    ctx.print({{"path", absolute.toStdString()}, {"bytes", bytes.size()}},
              QStringLiteral("%1 (%2 bytes)").arg(absolute).arg(bytes.size()));
}

// The invoice is the first result of the repository's watch and its items come from getItems. An
// unknown id is refused before any item query or file write, and the PDF goes to the second
// positional path.
int invoicePdf(CommandContext &ctx)
{
    ctx.parse({}, {QStringLiteral("INVOICE_ID"), QStringLiteral("OUT.pdf")});
    const QString id = ctx.positional(0);
    invoices::InvoiceRepository repository(ctx.database());
    const auto invoice = firstDelivery<std::optional<ledger::InvoiceModel>>(
        [&](auto onData, auto onError) { return repository.watchOne(id, onData, onError); });
    if (!invoice)
        throw CliError(QStringLiteral("No invoice %1").arg(id));
    const auto items = marqen::waitFor(repository.getItems(id));
    // One invoice is read without its customer's name; the bill-to line takes it from the customer.
    std::optional<QString> customerName = invoice->customerName;
    // The customer is fetched only when the invoice has no name. If that customer cannot be found
    // either, the PDF is built with no name at all.
    if (!customerName) {
        customers::CustomerRepository customers(ctx.database());
        const auto customer = firstDelivery<std::optional<ledger::CustomerModel>>([&](auto onData, auto onError) {
            return customers.watchOne(invoice->customerId, onData, onError);
        });
        if (customer)
            customerName = customer->name;
    }
    const QByteArray bytes = pdfService(ctx).generateInvoicePdf(*invoice, customerName, items);
    writeDocument(ctx, ctx.positional(1), bytes);
    return 0;
}

int statementPdf(CommandContext &ctx)
{
    // Both --from and --to are read as required dates, and the statement command applies the same
    // range check.
    ctx.parse({{QStringLiteral("from"), QString(), QStringLiteral("D")}, {QStringLiteral("to"), QString(), QStringLiteral("D")}},
              {QStringLiteral("CUSTOMER_ID"), QStringLiteral("OUT.pdf")});
    const QDate from = ctx.date(QStringLiteral("from"));
    const QDate to = ctx.date(QStringLiteral("to"));
    // Equal days pass, giving a one-day statement. The 2 is the exit code these commands give bad
    // arguments, while lookups that find nothing use CliError's default.
    if (to < from)
        throw CliError(QStringLiteral("--to is before --from"), 2);
    const QString id = ctx.positional(0);
    customers::CustomerRepository repository(ctx.database());
    const auto customer = firstDelivery<std::optional<ledger::CustomerModel>>(
        [&](auto onData, auto onError) { return repository.watchOne(id, onData, onError); });
    if (!customer)
        throw CliError(QStringLiteral("No customer %1").arg(id));
    auto movements = firstDelivery<std::vector<customers::StatementMovement>>(
        [&](auto onData, auto onError) { return repository.watchLedger(id, onData, onError); });
    // All of the customer's movements are handed over, with both bounds turned into the start of
    // their local day.
    const customers::AccountStatement statement(base::LocalDay::start(from), std::move(movements),
                                                base::LocalDay::start(to));
    // The name and phone come from the customer record; the language flag comes from the business
    // profile of the account that pdfService resolves.
    const QByteArray bytes = customers::StatementPdfService().generate(
        customer->name, customer->phone, statement, false, pdfService(ctx).profile().arabicStatements());
    writeDocument(ctx, ctx.positional(1), bytes);
    return 0;
}

// Whatever PaymentReceipt::read throws for an unknown or unreadable payment propagates, and no
// file is written.
int receiptPdf(CommandContext &ctx)
{
    ctx.parse({}, {QStringLiteral("PAYMENT_ID"), QStringLiteral("OUT.pdf")});
    const documents::ReceiptData receipt =
        marqen::waitFor(payments::PaymentReceipt::read(ctx.database(), ctx.positional(0)));
    writeDocument(ctx, ctx.positional(1), pdfService(ctx).generateReceiptPdf(receipt));
    return 0;
}

// Ages every customer account as of --at, or today, and draws the result with the profile's
// business name, or an empty name when the profile has none.
int agingPdf(CommandContext &ctx)
{
    ctx.parse({{QStringLiteral("at"), QString(), QStringLiteral("YYYY-MM-DD")}}, {QStringLiteral("OUT.pdf")});
    const QDate at = ctx.optDate(QStringLiteral("at")).value_or(QDate::currentDate());
    accounts::AccountData data(ctx.database());
    // settle has to finish before LedgerSnapshot::of, or the snapshot could be taken while the
    // bundle's queries are still loading.
    settle(ctx, data);
    const accounts::LedgerSnapshot ledger = accounts::LedgerSnapshot::of(data);
    const accounts::AgingReport report = accounts::AgingReport::build(ledger, accounts::customerAccounts(ledger), at);
    // The service is kept in a local so assets() and profile() come from one instance bound to one
    // account.
    const documents::PdfService pdf = pdfService(ctx);
    writeDocument(ctx, ctx.positional(0),
                  collections::CollectionDocuments::agingPdf(pdf.assets(), pdf.profile().name().value_or(QString()),
                                                             ledger, report));
    return 0;
}

// Writes the accounting workbook: every customer (no search filter), every invoice, every
// correction and the aging sheet as of --at or today.
int workbook(CommandContext &ctx)
{
    ctx.parse({{QStringLiteral("at"), QString(), QStringLiteral("YYYY-MM-DD")}}, {QStringLiteral("OUT.xlsx")});
    // The aging worksheet as the program's export computes it, as of today unless told otherwise.
    const QDate at = ctx.optDate(QStringLiteral("at")).value_or(QDate::currentDate());
    accounts::AccountData data(ctx.database());
    settle(ctx, data);
    const accounts::LedgerSnapshot ledger = accounts::LedgerSnapshot::of(data);
    const documents::AgingSheet aging =
        accounts::agingSheet(ledger, accounts::AgingReport::build(ledger, accounts::customerAccounts(ledger), at));
    customers::CustomerRepository customerRepository(ctx.database());
    invoices::InvoiceRepository invoiceRepository(ctx.database());
    const auto customerList = firstDelivery<std::vector<ledger::CustomerModel>>(
        [&](auto onData, auto onError) { return customerRepository.watchAll(std::nullopt, onData, onError); });
    const auto invoiceList = firstDelivery<std::vector<ledger::InvoiceModel>>(
        [&](auto onData, auto onError) { return invoiceRepository.watchAll(onData, onError); });
    // Corrections are read through the database's DAO directly, not through a repository watch
    // like the other two lists.
    const auto corrections = ctx.database().db()->run(&ledger::CorrectionDao::readAllCorrections).result();
    const auto bytes = documents::ExcelExportService::generateAccountingWorkbook(customerList, invoiceList, corrections, aging);
    // The export returns an optional, and an empty one means encoding failed, so nothing is
    // written.
    if (!bytes)
        throw CliError(QStringLiteral("Could not encode the workbook"));
    writeDocument(ctx, ctx.positional(0), *bytes);
    return 0;
}

// Lists installed printers as id, name and default flag. The text form is one tab-separated row
// per printer, e.g. "lp0\tFront desk\t(default)".
int printers(CommandContext &ctx)
{
    ctx.parse({});
    ordered_json json = ordered_json::array();
    QString text;
    for (const auto &p : documents::SystemDocumentPrinter().installedPrinters()) {
        json.push_back({{"id", p.id.toStdString()}, {"name", p.name.toStdString()}, {"default", p.isDefault}});
        text += p.id + QLatin1Char('\t') + p.name + (p.isDefault ? QStringLiteral("\t(default)") : QString()) +
                QLatin1Char('\n');
    }
    // With no printers the JSON is still an empty array, and only the text form gets a message.
    if (text.isEmpty())
        text = QStringLiteral("No printers installed");
    ctx.print(json, text);
    return 0;
}

// Sends an existing PDF file to a printer. --printer wins; otherwise the profile's stored printer
// is used. With neither, or a stored id that is empty, the command refuses, since there is no
// dialog to fall back to.
int print(CommandContext &ctx)
{
    ctx.parse({{QStringLiteral("printer"), QString(), QStringLiteral("ID")},
               {QStringLiteral("copies"), QString(), QStringLiteral("N")}},
              {QStringLiteral("FILE.pdf")});
    int copies = 1;
    if (const auto text = ctx.optValue(QStringLiteral("copies"))) {
        bool ok = false;
        copies = text->toInt(&ok);
        // "3x" fails toInt, while "0" and "100" fall outside 1 to 99; all three are refused with
        // code 2.
        if (!ok || copies < 1 || copies > 99)
            throw CliError(QStringLiteral("--copies: \"%1\" is not a number from 1 to 99").arg(*text), 2);
    }
    const QString path = ctx.positional(0);
    // The file is read before the printer is resolved, so an unreadable path fails first.
    const QByteArray bytes = documents::DocumentFile::read(path);
    std::optional<QString> printer = ctx.optValue(QStringLiteral("printer"));
    if (!printer)
        printer = BusinessProfile::load(settings(ctx), profileAccount(ctx)).printer();
    if (!printer || printer->isEmpty())
        throw CliError(QStringLiteral("No printer chosen, and marqen-cli has no print dialog: pass --printer ID "
                                      "(see \"printers\") or store one with \"profile set --printer ID\""));
    documents::SystemDocumentPrinter system;
    try {
        // The job title is the file's complete base name, e.g. "inv.copy.pdf" gives "inv.copy".
        marqen::waitFor(system.printDirect(bytes, QFileInfo(path).completeBaseName(), *printer, copies));
    } catch (const documents::PrintError &e) {
        // PrintError is rewrapped so the message leads with the printer's name, as "NAME: reason".
        throw CliError(QStringLiteral("%1: %2").arg(e.printerName(), errorText(e)));
    }
    ctx.print({{"printed", path.toStdString()}, {"printer", printer->toStdString()}},
              QStringLiteral("Sent %1 to %2").arg(path, *printer));
    return 0;
}

// Optional fields (name, printer, logo) become JSON null through textOrNull, while phone, address,
// paper and language are always strings. The logo is the stored Base64 text itself.
ordered_json profileJson(const BusinessProfile &p)
{
    return {{"name", textOrNull(p.name())},
            {"phone", p.phone().toStdString()},
            {"address", p.address().toStdString()},
            {"paper", p.paper().toStdString()},
            {"showLogo", p.showLogo()},
            {"printer", textOrNull(p.printer())},
            {"logo", textOrNull(p.logoBase64())},
            {"documentLanguage", p.documentLanguage().toStdString()}};
}

// Loads the profile afresh and prints it. Placeholders stand in for an unset name, printer and
// logo, and the logo line gives only its Base64 length, never the data.
void showProfile(const CommandContext &ctx)
{
    const BusinessProfile p = BusinessProfile::load(settings(ctx), profileAccount(ctx));
    const auto logo = p.logoBase64();
    const QString text =
        QStringLiteral("name       %1\nphone      %2\naddress    %3\npaper      %4\nshow logo  %5\nprinter    %6\nlogo       %7\n"
                       "documents  %8")
            .arg(p.name().value_or(QStringLiteral("(none: invoices print \"Marqen\")")), p.phone(), p.address(),
                 p.paper(), p.showLogo() ? QStringLiteral("true") : QStringLiteral("false"),
                 p.printer().value_or(QStringLiteral("(none: the system print dialog)")),
                 logo ? QStringLiteral("stored, %1 characters of Base64").arg(logo->size())
                      : QStringLiteral("built-in"))
            .arg(p.documentLanguage());
    ctx.print(profileJson(p), text);
}

int profileShow(CommandContext &ctx)
{
    ctx.parse({});
    showProfile(ctx);
    return 0;
}

// Each option falls back to the stored value, so only the options given change. The merged values
// are checked, then saved as a whole map and shown back.
int profileSet(CommandContext &ctx)
{
    const QString d = QString();
    ctx.parse({{QStringLiteral("name"), d, QStringLiteral("N")},
               {QStringLiteral("phone"), d, QStringLiteral("P")},
               {QStringLiteral("address"), d, QStringLiteral("A")},
               {QStringLiteral("paper"), d, QStringLiteral("A4|58|80")},
               {QStringLiteral("show-logo"), d, QStringLiteral("true|false")},
               {QStringLiteral("printer"), d, QStringLiteral("ID")},
               {QStringLiteral("logo"), d, QStringLiteral("FILE")},
               {QStringLiteral("documents"), d, QStringLiteral("ar|en")}});
    auto &store = settings(ctx);
    const auto account = profileAccount(ctx);
    const BusinessProfile current = BusinessProfile::load(store, account);

    // The name may come from the store, but after trimming it must not be empty, so a profile
    // without a name cannot be saved until --name is given.
    const QString name = ctx.optValue(QStringLiteral("name")).value_or(current.name().value_or(QString())).trimmed();
    if (name.isEmpty())
        throw CliError(QStringLiteral("The business name is empty: pass --name"), 2);
    const QString paper = ctx.optValue(QStringLiteral("paper")).value_or(current.paper());
    // The check is exact and case-sensitive, so "a4" or "58mm" is refused.
    if (paper != u"A4" && paper != u"58" && paper != u"80")
        throw CliError(QStringLiteral("--paper: \"%1\" is not A4, 58 or 80").arg(paper), 2);
    bool showLogo = current.showLogo();
    if (const auto text = ctx.optValue(QStringLiteral("show-logo"))) {
        if (*text != u"true" && *text != u"false")
            throw CliError(QStringLiteral("--show-logo: \"%1\" is not true or false").arg(*text), 2);
        showLogo = *text == u"true";
    }
    // An empty --printer goes back to the system print dialog.
    std::optional<QString> printer = current.printer();
    if (const auto id = ctx.optValue(QStringLiteral("printer")))
        printer = id->trimmed().isEmpty() ? std::nullopt : std::optional(id->trimmed());
    std::optional<QString> logo = current.logoBase64();
    if (const auto file = ctx.optValue(QStringLiteral("logo"))) {
        QByteArray bytes;
        try {
            // The read is capped at kMaxLogoBytes.
            bytes = documents::DocumentFile::read(*file, BusinessProfile::kMaxLogoBytes);
        } catch (const StateError &) {
            // A StateError from a file larger than the cap becomes a code-2 refusal; any other
            // read failure is rethrown unchanged.
            if (QFileInfo(*file).size() > BusinessProfile::kMaxLogoBytes)
                throw CliError(QStringLiteral("اختر صورة أصغر من 2 ميجابايت"), 2);
            throw;
        }
        // The bytes must decode as an image before they are kept, and they are stored as Base64
        // text, not as a path.
        if (QImage::fromData(bytes).isNull())
            throw CliError(QStringLiteral("--logo: %1 is not an image").arg(*file), 2);
        logo = QString::fromLatin1(bytes.toBase64());
    }

    // The documents' language is kept as stored (absent stays absent: such a profile prints as it always did).
    QVariant documents = current.map().value(BusinessProfile::kDocumentLanguage);
    if (const auto text = ctx.optValue(QStringLiteral("documents"))) {
        if (*text != u"ar" && *text != u"en")
            throw CliError(QStringLiteral("--documents: \"%1\" is not ar or en").arg(*text), 2);
        documents = *text;
    }

    // nullable maps nullopt to an invalid QVariant, so a cleared printer or logo is saved as an
    // explicit empty value.
    const auto nullable = [](const std::optional<QString> &v) { return v ? QVariant(*v) : QVariant(); };
    QVariantMap values{{BusinessProfile::kName, name},
                       {BusinessProfile::kPhone, ctx.optValue(QStringLiteral("phone")).value_or(current.phone()).trimmed()},
                       {BusinessProfile::kAddress,
                        ctx.optValue(QStringLiteral("address")).value_or(current.address()).trimmed()},
                       {BusinessProfile::kPaper, paper},
                       {BusinessProfile::kShowLogo, showLogo},
                       {BusinessProfile::kPrinter, nullable(printer)},
                       {BusinessProfile::kLogo, nullable(logo)}};
    // When documents is invalid the key is left out of the map entirely rather than saved as
    // empty.
    if (documents.isValid())
        values.insert(BusinessProfile::kDocumentLanguage, documents);
    BusinessProfile::save(store, account, values);
    // The store is synced before showProfile loads the profile back for display.
    store.sync();
    showProfile(ctx);
    return 0;
}

} // namespace

// Keys with a space, such as "profile set", are two-word commands. Each entry pairs usage text
// with its handler, and the usage is empty for commands that take no arguments.
void addDocumentCommands(Commands &commands)
{
    commands[QStringLiteral("invoice-pdf")] = {QStringLiteral("INVOICE_ID OUT.pdf"), invoicePdf};
    commands[QStringLiteral("statement-pdf")] = {QStringLiteral("CUSTOMER_ID --from YYYY-MM-DD --to YYYY-MM-DD OUT.pdf"),
                                                 statementPdf};
    commands[QStringLiteral("receipt-pdf")] = {QStringLiteral("PAYMENT_ID OUT.pdf"), receiptPdf};
    commands[QStringLiteral("aging-pdf")] = {QStringLiteral("OUT.pdf [--at YYYY-MM-DD]"), agingPdf};
    commands[QStringLiteral("workbook")] = {QStringLiteral("OUT.xlsx [--at YYYY-MM-DD]"), workbook};
    commands[QStringLiteral("printers")] = {QString(), printers};
    commands[QStringLiteral("print")] = {QStringLiteral("FILE.pdf [--printer ID] [--copies N]"), print};
    commands[QStringLiteral("profile show")] = {QString(), profileShow};
    commands[QStringLiteral("profile set")] = {
        QStringLiteral("[--name N] [--phone P] [--address A] [--paper A4|58|80] [--show-logo true|false] "
                       "[--printer ID] [--logo FILE] [--documents ar|en]"),
        profileSet};
}

} // namespace marqen::cli
