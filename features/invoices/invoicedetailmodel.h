#pragma once

#include "core/ledger/ledgermodels.h"
#include "core/ledger/localquerystream.h"
#include "features/invoices/invoicecorrectioncontroller.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace marqen::app {

class InvoiceDocuments;
struct InvoicesContext;

// One invoice, read once when the page opens (later changes show when it is opened again), with its document to
// print, share or preview.
class InvoiceDetailModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // Set once by the page; reading starts then.
    Q_PROPERTY(QString invoiceId READ invoiceId WRITE setInvoiceId NOTIFY loaded)
    Q_PROPERTY(bool loading READ loading NOTIFY loaded)
    Q_PROPERTY(bool found READ found NOTIFY loaded)
    Q_PROPERTY(QString displayNumber READ displayNumber NOTIFY loaded)
    Q_PROPERTY(QString status READ status NOTIFY loaded)
    Q_PROPERTY(QString dateText READ dateText NOTIFY loaded)
    // [{description, quantityPrice, lineTotal}]; empty for a manual amount.
    Q_PROPERTY(QVariantList lines READ lines NOTIFY loaded)
    Q_PROPERTY(QString notes READ notes NOTIFY loaded)
    Q_PROPERTY(QString totalText READ totalText NOTIFY loaded)
    Q_PROPERTY(bool hasDiscount READ hasDiscount NOTIFY loaded)
    Q_PROPERTY(QString discountText READ discountText NOTIFY loaded)
    Q_PROPERTY(QString netText READ netText NOTIFY loaded)
    // The status in the current language ("ملغاة" for a voided invoice) and whether it is voided.
    Q_PROPERTY(QString statusLabel READ statusLabel NOTIFY loaded)
    Q_PROPERTY(bool voided READ voided NOTIFY loaded)
    // The void and the returns of this invoice, each with its date and reason: [{label, date, amount, reason}].
    Q_PROPERTY(QVariantList correctionRows READ correctionRows NOTIFY correctionsChanged)
    // The void and return dialogs' state.
    Q_PROPERTY(marqen::invoices::InvoiceCorrectionController *corrections READ corrections CONSTANT)
    // The last document built for the preview.
    Q_PROPERTY(QByteArray previewPdf READ previewPdf NOTIFY previewReady)
    Q_PROPERTY(bool working READ working NOTIFY workingChanged)

public:
    explicit InvoiceDetailModel(QObject *parent = nullptr);
    // `arabic`: the language of the failure notices. Without `corrections` (and its repository) the page offers no
    // void or return.
    InvoiceDetailModel(std::shared_ptr<InvoiceDocuments> documents, std::function<bool()> arabic = {},
                       QObject *parent = nullptr,
                       std::unique_ptr<invoices::InvoiceCorrectionController> corrections = nullptr,
                       std::optional<invoices::InvoiceRepository> repository = std::nullopt,
                       settings::LocaleService *locale = nullptr);
    ~InvoiceDetailModel() override;

    [[nodiscard]] const QString &invoiceId() const { return m_invoiceId; }
    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] bool found() const { return m_invoice.has_value(); }
    [[nodiscard]] QString displayNumber() const;
    [[nodiscard]] QString status() const;
    [[nodiscard]] QString dateText() const;
    [[nodiscard]] QVariantList lines() const;
    [[nodiscard]] QString notes() const;
    [[nodiscard]] QString totalText() const;
    [[nodiscard]] bool hasDiscount() const;
    [[nodiscard]] QString discountText() const;
    [[nodiscard]] QString netText() const;
    [[nodiscard]] QByteArray previewPdf() const { return m_previewPdf; }
    [[nodiscard]] bool working() const { return m_working; }
    [[nodiscard]] const std::optional<ledger::InvoiceModel> &invoice() const { return m_invoice; }
    [[nodiscard]] QString statusLabel() const;
    [[nodiscard]] bool voided() const { return m_invoice && m_invoice->isVoided(); }
    [[nodiscard]] QVariantList correctionRows() const;
    [[nodiscard]] invoices::InvoiceCorrectionController *corrections() const { return m_corrections.get(); }

    void setInvoiceId(const QString &id);
    QCoro::Task<> load();

    // Print as "Invoice_<number>", share as "Invoice_<number>.pdf", or build for the preview. True when done
    // (a cancelled print included); a failure is reported through `documentFailed` with the words to show.
    Q_INVOKABLE void printDocument();
    Q_INVOKABLE void shareDocument();
    Q_INVOKABLE void previewDocument();
    enum class Action { Print, Share, Preview };
    QCoro::Task<bool> run(Action action);

signals:
    void loaded();
    void previewReady();
    void workingChanged();
    void documentFailed(const QString &message);
    void correctionsChanged();

private:
    InvoiceDetailModel(const InvoicesContext &context, QObject *parent);
    void watchCorrections();

    std::shared_ptr<InvoiceDocuments> m_documents;
    std::function<bool()> m_arabic;
    QString m_invoiceId;
    bool m_started = false;
    bool m_loading = true;
    bool m_working = false;
    std::optional<ledger::InvoiceModel> m_invoice;
    std::vector<ledger::InvoiceItemModel> m_lines;
    QByteArray m_previewPdf;
    std::unique_ptr<invoices::InvoiceCorrectionController> m_corrections;
    std::optional<invoices::InvoiceRepository> m_repository;
    settings::LocaleService *m_locale = nullptr;
    std::vector<ledger::LedgerEntryRow> m_correctionRows;
    std::unique_ptr<ledger::LocalQueryStream> m_correctionStream;
};

} // namespace marqen::app
