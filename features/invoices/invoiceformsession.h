#pragma once

#include "features/invoices/invoiceformcontroller.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <memory>

namespace marqen::accounts {
class AccountData;
}
namespace marqen::settings {
class LocaleService;
class NoticeService;
}

namespace marqen::app {

struct InvoicesContext;

class InvoiceDocuments;

// One invoice form for as long as it is shown, the page's one view model: the invoice as it is typed (the
// controller it extends, the operation the command line uses too; a new form starts empty), the customers to
// choose from, the chosen customer, and saving, once, with or without printing the saved invoice.
class InvoiceFormSession : public marqen::invoices::InvoiceFormController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY customersChanged)
    Q_PROPERTY(QString error READ error NOTIFY customersChanged)
    // [{id, name, phone}] in the ledger's order.
    Q_PROPERTY(QVariantList customers READ customers NOTIFY customersChanged)
    Q_PROPERTY(QString customerId READ customerId WRITE setCustomerId NOTIFY customerChanged)
    // The chosen customer's name, empty while none (or an unknown one) is chosen.
    Q_PROPERTY(QString customerName READ customerName NOTIFY customerChanged)
    // Saving, or saved: the form takes no more input.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The form takes input only once its customers have arrived, and not while it saves or after it saved.
    Q_PROPERTY(bool editable READ editable NOTIFY editableChanged)
    // The form's account data, for the warning about a customer's overdue dues.
    Q_PROPERTY(QObject *accountData READ accountData CONSTANT)
    Q_PROPERTY(QString monthsText READ monthsText NOTIFY textsChanged)
    Q_PROPERTY(QString lastInstallmentText READ lastInstallmentText NOTIFY textsChanged)
    Q_PROPERTY(QString scheduleTitle READ scheduleTitle NOTIFY textsChanged)
    Q_PROPERTY(QString invoiceDateText READ invoiceDateText NOTIFY textsChanged)
    Q_PROPERTY(QString firstDueDateText READ firstDueDateText NOTIFY textsChanged)

public:
    explicit InvoiceFormSession(QObject *parent = nullptr);
    InvoiceFormSession(const InvoicesContext &context, QObject *parent);
    // Over given pieces (tests); `documents` may be null (printing then fails).
    InvoiceFormSession(invoices::InvoiceRepository repository, accounts::AccountData &data,
                       settings::LocaleService &locale, settings::NoticeService &notices,
                       std::shared_ptr<InvoiceDocuments> documents, QObject *parent = nullptr);
    ~InvoiceFormSession() override;

    // The typed invoice, as the command line's operation sees it.
    [[nodiscard]] invoices::InvoiceFormController *controller() { return this; }
    [[nodiscard]] bool loading() const;
    [[nodiscard]] QString error() const;
    [[nodiscard]] QVariantList customers() const;
    [[nodiscard]] const QString &customerId() const { return m_customerId; }
    [[nodiscard]] QString customerName() const;
    [[nodiscard]] bool busy() const { return saving() || m_saved; }
    [[nodiscard]] bool editable() const { return !busy() && !loading() && error().isEmpty(); }
    [[nodiscard]] QObject *accountData() const;
    [[nodiscard]] QString monthsText() const;
    [[nodiscard]] QString lastInstallmentText() const;
    [[nodiscard]] QString scheduleTitle() const;
    [[nodiscard]] QString invoiceDateText() const;
    [[nodiscard]] QString firstDueDateText() const;

    void setCustomerId(const QString &id);

    // Saves once: while a save runs, and after one succeeded, further presses do nothing. A stored invoice closes
    // the form; with `print` it is then read back and printed, a failure there told by its own notice.
    Q_INVOKABLE void save(bool print);
    QCoro::Task<bool> saveTask(bool print);
    // The printing after a save, on its own: it outlives the form.
    static QCoro::Task<bool> printSaved(std::shared_ptr<InvoiceDocuments> documents, QString invoiceId,
                                        settings::NoticeService &notices, bool arabic);

signals:
    void customersChanged();
    void customerChanged();
    void busyChanged();
    void editableChanged();
    void textsChanged();
    void closeRequested();
    // A print after saving has finished (true: handed to the printer).
    void printFinished(bool printed);

private:
    void wire();

    std::unique_ptr<accounts::AccountData> m_ownData;
    accounts::AccountData *m_data;
    settings::LocaleService &m_locale;
    settings::NoticeService &m_notices;
    std::shared_ptr<InvoiceDocuments> m_documents;
    QString m_customerId;
    bool m_saved = false;
};

} // namespace marqen::app
