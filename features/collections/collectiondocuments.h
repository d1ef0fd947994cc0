#pragma once

#include "features/accounts/agingreport.h"

#include <QObject>

#include <qcoro/qcorotask.h>

namespace marqen::documents {
class PdfService;
struct DocumentAssets;
}
namespace marqen::settings {
class LocaleService;
class NoticeService;
}

namespace marqen::collections {

// The documents of collecting: the aging report as an A4 PDF, printed or shared, headed with the shop's name.
// One for the program; the screens reach it as the QML singleton CollectionDocuments.
class CollectionDocuments : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    CollectionDocuments(documents::PdfService &pdf, settings::NoticeService &notices, settings::LocaleService &locale,
                        QObject *parent = nullptr);

    [[nodiscard]] bool busy() const { return m_busy; }

    // The document's bytes for a report over `ledger`, headed with `shopName`; reads nothing else.
    [[nodiscard]] static QByteArray agingPdf(const documents::DocumentAssets &assets, const QString &shopName,
                                             const accounts::LedgerSnapshot &ledger, const accounts::AgingReport &report);
    // Prints ("Marqen Aging") or shares ("Marqen_Aging.pdf") it; a failure shows "تعذر تجهيز المستند". A request
    // while one runs is dropped.
    void printAging(const accounts::LedgerSnapshot &ledger, const accounts::AgingReport &report);
    void shareAging(const accounts::LedgerSnapshot &ledger, const accounts::AgingReport &report);

signals:
    void busyChanged();

private:
    QCoro::Task<bool> run(accounts::LedgerSnapshot ledger, accounts::AgingReport report, bool printing);
    void start(const accounts::LedgerSnapshot &ledger, const accounts::AgingReport &report, bool printing);

    documents::PdfService &m_pdf;
    settings::NoticeService &m_notices;
    settings::LocaleService &m_locale;
    bool m_busy = false;
};

} // namespace marqen::collections
