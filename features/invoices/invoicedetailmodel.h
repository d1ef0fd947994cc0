#pragma once

#include "core/ledger/ledgermodels.h"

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
    // The last document built for the preview.
    Q_PROPERTY(QByteArray previewPdf READ previewPdf NOTIFY previewReady)
    Q_PROPERTY(bool working READ working NOTIFY workingChanged)

public:
    explicit InvoiceDetailModel(QObject *parent = nullptr);
    // `arabic`: the language of the failure notices.
    InvoiceDetailModel(std::shared_ptr<InvoiceDocuments> documents, std::function<bool()> arabic = {},
                       QObject *parent = nullptr);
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

private:
    InvoiceDetailModel(const InvoicesContext &context, QObject *parent);

    std::shared_ptr<InvoiceDocuments> m_documents;
    std::function<bool()> m_arabic;
    QString m_invoiceId;
    bool m_started = false;
    bool m_loading = true;
    bool m_working = false;
    std::optional<ledger::InvoiceModel> m_invoice;
    std::vector<ledger::InvoiceItemModel> m_lines;
    QByteArray m_previewPdf;
};

} // namespace marqen::app
