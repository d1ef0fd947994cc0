/*
 * Builds the aging report as PDF bytes and sends them to the printer or the share sheet, one
 * request at a time. printAging and shareAging both go through start, which raises busy and
 * launches the coroutine run. run reads the assets and shop name on the calling thread, lays the
 * document out with agingPdf on a pool thread, then hands the bytes to PdfService. When run ends,
 * start's continuation clears busy and, if run returned false, shows the localized error snack.
 * agingPdf is static and reads only its arguments, which is what lets it run on a worker.
 */
#include "features/collections/collectiondocuments.h"

#include "core/documents/agingpdf.h"
#include "core/documents/pdfcanvas.h"
#include "core/documents/pdfservice.h"
#include "core/settings/businessprofile.h"
#include "core/settings/localeservice.h"
#include "core/settings/noticeservice.h"
#include "features/collections/collectionwords.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace marqen::collections {

namespace {
// Warnings about documents that could not be sent go under the marqen.collections category.
Q_LOGGING_CATEGORY(lcDocuments, "marqen.collections")
} // namespace

CollectionDocuments::CollectionDocuments(documents::PdfService &pdf, settings::NoticeService &notices,
                                         settings::LocaleService &locale, QObject *parent)
    : QObject(parent)
    , m_pdf(pdf)
    , m_notices(notices)
    , m_locale(locale)
{
}

// Looks each row's customer up by index in ledger.customers, so every row.customer must be a valid
// index into this same ledger. The totals row takes the report's own totals rather than summing
// the rows again.
QByteArray CollectionDocuments::agingPdf(const documents::DocumentAssets &assets, const QString &shopName,
                                         const accounts::LedgerSnapshot &ledger, const accounts::AgingReport &report)
{
    std::vector<documents::AgingPdf::Row> rows;
    rows.reserve(report.rows.size());
    for (const accounts::AgingReport::Row &row : report.rows)
        rows.push_back({ledger.customers[row.customer].name, row.buckets, row.totalMinor});
    const documents::AgingPdf::Row totals{QStringLiteral("الإجمالي"), report.totals, report.totalMinor};
    return documents::AgingPdf(assets).generate(shopName, report.at, rows, totals);
}

void CollectionDocuments::printAging(const accounts::LedgerSnapshot &ledger, const accounts::AgingReport &report)
{
    start(ledger, report, true);
}

void CollectionDocuments::shareAging(const accounts::LedgerSnapshot &ledger, const accounts::AgingReport &report)
{
    start(ledger, report, false);
}

void CollectionDocuments::start(const accounts::LedgerSnapshot &ledger, const accounts::AgingReport &report, bool printing)
{
    // A request that arrives while another is still being prepared or sent is dropped, not queued.
    if (m_busy)
        return;
    m_busy = true;
    emit busyChanged();
    // done is run's result, which is false only when an exception left building or sending. busy
    // is cleared in both cases, so a failed attempt does not block the next request.
    QCoro::connect(run(ledger, report, printing), this, [this](bool done) {
        m_busy = false;
        emit busyChanged();
        if (!done)
            m_notices.showErrorSnack(collectionText(QStringLiteral("document_failed"), m_locale.isArabic()));
    });
}

// Takes the ledger and report by value, so the copies live in the coroutine frame across its
// suspensions even after the caller's objects are gone.
QCoro::Task<bool> CollectionDocuments::run(accounts::LedgerSnapshot ledger, accounts::AgingReport report, bool printing)
{
    try {
        // The font is registered here, on the UI thread; a long report is laid out on a worker.
        const documents::DocumentAssets assets = m_pdf.assets();
        (void)documents::PdfCanvas::loadFont(assets.regularFont, assets.boldFont);
        // A shop without a name gets an empty header name instead of a failure.
        const QString shopName = m_pdf.profile().name().value_or(QString());
        // The lambda captures by value and moves the copies in, so the worker reads nothing that
        // the UI thread still holds.
        QByteArray pdf = co_await QtConcurrent::run(
            [assets, shopName, ledger = std::move(ledger), report = std::move(report)] {
                return agingPdf(assets, shopName, ledger, report);
            });
        // printing chooses between the print job's title and the shared file's name. Both awaits
        // sit inside the try, so an exception from sending also ends in false.
        if (printing)
            co_await m_pdf.printDocument(std::move(pdf), QStringLiteral("Marqen Aging"));
        else
            co_await m_pdf.shareDocument(std::move(pdf), QStringLiteral("Marqen_Aging.pdf"));
    } catch (const std::exception &error) {
        qCWarning(lcDocuments) << "Aging document not sent:" << error.what();
        co_return false;
    }
    co_return true;
}

} // namespace marqen::collections
