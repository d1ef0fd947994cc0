#pragma once

#include "core/documents/documentprinter.h"
#include "core/ledger/ledgermodels.h"
#include "core/settings/businessprofile.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace marqen::settings {
class SettingsStore;
}

namespace marqen::documents {

class DocumentSharer;
struct ReceiptData;

// Files the documents are built from; the defaults are compiled into the program.
struct DocumentAssets
{
    QString regularFont = QStringLiteral(":/assets/fonts/Cairo.ttf");
    QString boldFont = QStringLiteral(":/assets/fonts/Cairo-Bold.ttf");
    QString logo = QStringLiteral(":/assets/images/logo.png");
};

// Invoice documents (A4 or a 58/80 mm receipt strip, one page) and the printing and sharing of any PDF document.
// Reads the business profile of the signed-in user at every call.
//
// Long texts wrap within their space; where the single page would run out they are cut with an ellipsis: names
// after two lines, a line's description after four, the notes at the bottom of the page. When the lines do not all
// fit, the table's text shrinks, then its rows turn dense, down to 6 points; an A4 invoice that still does not fit
// is laid out tighter (no inner padding, a smaller logo, less space), so that 40 lines fit. Rows that still do not
// fit are replaced by one row saying how many lines were left out. The totals are always printed.
class PdfService
{
public:
    static inline const QString kPdfMimeType = QStringLiteral("application/pdf");
    static inline const QString kDefaultDocumentName = QStringLiteral("Document");

    // Who is signed in now (the id of the backend user), or none.
    using CurrentUser = std::function<std::optional<QString>()>;

    PdfService(settings::SettingsStore &settings, CurrentUser currentUser, std::shared_ptr<DocumentPrinter> printer,
               std::shared_ptr<DocumentSharer> sharer, DocumentAssets assets = {});

    // The stored profile under the current user's key.
    [[nodiscard]] settings::BusinessProfile profile() const;
    [[nodiscard]] const DocumentAssets &assets() const { return m_assets; }

    // A one-page PDF of the invoice. Throws StateError for a missing font or logo asset and ArgumentError
    // "Invalid business logo" for a stored logo that is not a Base64 image.
    [[nodiscard]] QByteArray generateInvoicePdf(const ledger::InvoiceModel &invoice,
                                                const std::optional<QString> &customerName = std::nullopt,
                                                const std::vector<ledger::InvoiceItemModel> &items = {}) const;

    // A payment receipt on the stored paper, in the stored documents language. Throws StateError for a missing
    // font.
    [[nodiscard]] QByteArray generateReceiptPdf(const ReceiptData &receipt) const;

    // The stored printer directly when the profile names one that is installed; else the program's print dialog
    // (which says so when the stored printer is gone). Choosing to save instead shares the document as
    // `name` + ".pdf". Throws PrintError when the printer refuses the job; cancelling is no failure.
    QCoro::Task<PrintOutcome> printDocument(QByteArray pdf, QString name = kDefaultDocumentName);
    QCoro::Task<> shareDocument(QByteArray pdf, QString fileName);

    // Page size in millimetres for a paper setting and a number of invoice lines: A4, or a roll strip 58 mm
    // wide for "58" and 80 mm wide otherwise, (12 × lines + 180) mm high.
    [[nodiscard]] static QSizeF pageSizeMillimetres(const QString &paper, qsizetype lineCount);

private:
    [[nodiscard]] static QByteArray renderInvoice(const QString &family, const settings::BusinessProfile &profile,
                                                  const QImage &logo, const ledger::InvoiceModel &invoice,
                                                  const std::optional<QString> &customerName,
                                                  const std::vector<ledger::InvoiceItemModel> &items, bool compact,
                                                  bool &crowded);

    settings::SettingsStore &m_settings;
    CurrentUser m_currentUser;
    std::shared_ptr<DocumentPrinter> m_printer;
    std::shared_ptr<DocumentSharer> m_sharer;
    DocumentAssets m_assets;
};

} // namespace marqen::documents
