#pragma once

#include "features/invoices/invoicerepository.h"
#include "features/invoices/installmentplanmodel.h"
#include "features/invoices/lineitemdraft.h"
#include "features/invoices/lineitemlistmodel.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace marqen::settings {
class NoticeService;
}

namespace marqen::invoices {

// The state and the save of one invoice form: the typed texts, the lines, the payment terms, the totals the form
// shows, the checks before anything is written, and the notices that report the outcome. Amounts are minor units;
// each also comes formatted for display.
class InvoiceFormController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool manualAmount READ manualAmount WRITE setManualAmount NOTIFY manualAmountChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(QString method READ method WRITE setMethod NOTIFY methodChanged)
    Q_PROPERTY(int months READ months WRITE setMonths NOTIFY monthsChanged)
    Q_PROPERTY(QDateTime invoiceDate READ invoiceDate WRITE setInvoiceDate NOTIFY invoiceDateChanged)
    Q_PROPERTY(QDateTime firstDueDate READ firstDueDate WRITE setFirstDueDate NOTIFY firstDueDateChanged)
    Q_PROPERTY(QString amountText READ amountText WRITE setAmountText NOTIFY amountTextChanged)
    Q_PROPERTY(QString discountText READ discountText WRITE setDiscountText NOTIFY discountTextChanged)
    Q_PROPERTY(QString upfrontText READ upfrontText WRITE setUpfrontText NOTIFY upfrontTextChanged)
    Q_PROPERTY(QString notesText READ notesText WRITE setNotesText NOTIFY notesTextChanged)
    Q_PROPERTY(marqen::invoices::LineItemListModel *items READ itemsModel CONSTANT)
    Q_PROPERTY(int itemCount READ itemCount NOTIFY itemsChanged)
    Q_PROPERTY(QString lastSavedInvoiceId READ lastSavedInvoiceId NOTIFY lastSavedInvoiceIdChanged)

    Q_PROPERTY(qint64 totalMinor READ totalMinor NOTIFY totalsChanged)
    Q_PROPERTY(qint64 discountMinor READ discountMinor NOTIFY totalsChanged)
    Q_PROPERTY(qint64 netMinor READ netMinor NOTIFY totalsChanged)
    Q_PROPERTY(qint64 upfrontMinor READ upfrontMinor NOTIFY totalsChanged)
    Q_PROPERTY(qint64 principalMinor READ principalMinor NOTIFY totalsChanged)
    Q_PROPERTY(QString formattedTotal READ formattedTotal NOTIFY totalsChanged)
    Q_PROPERTY(QString formattedDiscount READ formattedDiscount NOTIFY totalsChanged)
    Q_PROPERTY(QString formattedNet READ formattedNet NOTIFY totalsChanged)
    Q_PROPERTY(QString formattedUpfront READ formattedUpfront NOTIFY totalsChanged)
    Q_PROPERTY(QString formattedPrincipal READ formattedPrincipal NOTIFY totalsChanged)

    // The installment plan as the form previews it.
    Q_PROPERTY(marqen::invoices::InstallmentPlanModel *installmentPlan READ installmentPlan CONSTANT)
    Q_PROPERTY(qint64 monthlyInstallmentMinor READ monthlyInstallmentMinor NOTIFY planChanged)
    Q_PROPERTY(QString formattedMonthlyInstallment READ formattedMonthlyInstallment NOTIFY planChanged)
    Q_PROPERTY(QDateTime lastInstallmentDate READ lastInstallmentDate NOTIFY planChanged)

public:
    static constexpr int kMinMonths = 1;
    static constexpr int kMaxMonths = 120;

    InvoiceFormController(InvoiceRepository repository, settings::NoticeService &notices, QObject *parent = nullptr);
    ~InvoiceFormController() override;

    [[nodiscard]] bool manualAmount() const { return m_manualAmount; }
    [[nodiscard]] bool saving() const { return m_saving; }
    [[nodiscard]] const QString &method() const { return m_method; }
    [[nodiscard]] int months() const { return m_months; }
    [[nodiscard]] const QDateTime &invoiceDate() const { return m_invoiceDate; }
    // Fixed at its first use (read or save) to one month after the invoice date of that moment.
    [[nodiscard]] QDateTime firstDueDate() const;
    [[nodiscard]] const QString &amountText() const { return m_amountText; }
    [[nodiscard]] const QString &discountText() const { return m_discountText; }
    [[nodiscard]] const QString &upfrontText() const { return m_upfrontText; }
    [[nodiscard]] const QString &notesText() const { return m_notesText; }
    [[nodiscard]] LineItemListModel *itemsModel() const { return m_items; }
    [[nodiscard]] const std::vector<LineItemDraft> &items() const { return m_items->items(); }
    [[nodiscard]] int itemCount() const { return static_cast<int>(m_items->items().size()); }
    [[nodiscard]] const QString &lastSavedInvoiceId() const { return m_lastSavedInvoiceId; }

    // Manual: the typed amount (0 when it is not one); lines: Σ quantity × unit price (line discounts left out;
    // 0 when the sum leaves the range of amounts).
    [[nodiscard]] qint64 totalMinor() const;
    // The typed discount, 0 when it is not an amount.
    [[nodiscard]] qint64 discountMinor() const;
    [[nodiscard]] qint64 netMinor() const;
    // Cash: the whole net amount; otherwise the typed upfront (0 when it is not an amount).
    [[nodiscard]] qint64 upfrontMinor() const;
    // What is left to pay in installments: total − discount − upfront.
    [[nodiscard]] qint64 principalMinor() const;
    [[nodiscard]] QString formattedTotal() const;
    [[nodiscard]] QString formattedDiscount() const;
    [[nodiscard]] QString formattedNet() const;
    [[nodiscard]] QString formattedUpfront() const;
    [[nodiscard]] QString formattedPrincipal() const;

    // The amounts of the plan over `months`; empty while the principal is below 0.
    [[nodiscard]] std::vector<std::int64_t> planAmounts() const;
    // One map per installment: "number" (from 1), "dueDate", "amountMinor", "formattedAmount".
    // The live preview of the plan, refreshed with every change of the figures it depends on.
    [[nodiscard]] InstallmentPlanModel *installmentPlan() { return &m_planModel; }
    // The first amount of the plan, 0 for an empty plan.
    [[nodiscard]] qint64 monthlyInstallmentMinor() const;
    [[nodiscard]] QString formattedMonthlyInstallment() const;
    [[nodiscard]] QDateTime lastInstallmentDate() const;

    void setManualAmount(bool manual);
    // "cash", "credit" or "installments"; any other value is ignored.
    void setMethod(const QString &method);
    // Kept within 1 to 120.
    void setMonths(int months);
    // An invalid date-time is ignored, here and for the first due date.
    void setInvoiceDate(const QDateTime &date);
    void setFirstDueDate(const QDateTime &date);
    void setAmountText(const QString &text);
    void setDiscountText(const QString &text);
    void setUpfrontText(const QString &text);
    void setNotesText(const QString &text);

    void addItem(LineItemDraft draft);
    // Puts the draft at that index; false when there is no line there.
    bool replaceItem(int index, LineItemDraft draft);
    Q_INVOKABLE bool removeItem(int index);
    // Switches to lines and appends a new empty line.
    Q_INVOKABLE void addNewItem();
    // The line editor's keystroke: rebuilds the line at `index` from its three texts, keeping its identity.
    Q_INVOKABLE bool editItem(int index, const QString &description, const QString &quantityText,
                              const QString &priceText);
    // The quantity stepper: applies the stepped quantity only when it stays above 0.
    Q_INVOKABLE bool stepQuantity(int index, const QString &quantityText, int delta);
    Q_INVOKABLE void incrementMonths() { setMonths(m_months + 1); }
    Q_INVOKABLE void decrementMonths() { setMonths(m_months - 1); }

    // Checks, writes the invoice and reports through the notices. True when the invoice was stored; false when
    // a save is already under way, a check failed (nothing written) or the write failed (database unchanged).
    QCoro::Task<bool> save(QString customerId);
    // The same for screens: the outcome arrives as saveFinished.
    Q_INVOKABLE void startSave(const QString &customerId);

signals:
    void manualAmountChanged();
    void savingChanged();
    void methodChanged();
    void monthsChanged();
    void invoiceDateChanged();
    void firstDueDateChanged();
    void amountTextChanged();
    void discountTextChanged();
    void upfrontTextChanged();
    void notesTextChanged();
    void itemsChanged();
    void lastSavedInvoiceIdChanged();
    void totalsChanged();
    void planChanged();
    void saveFinished(bool stored);

private:
    void refreshPlan();
    // The first due date without fixing the default: the plan shown before the first due date is first used
    // follows the invoice date.
    [[nodiscard]] QDateTime plannedFirstDueDate() const;
    [[nodiscard]] bool linesAndAmountsValid() const;
    [[nodiscard]] bool termsValid() const;
    [[nodiscard]] ledger::NewInvoice buildInvoice(const QString &customerId) const;
    void setSaving(bool saving);
    void amountsChanged();

    InvoiceRepository m_repository;
    settings::NoticeService &m_notices;
    LineItemListModel *m_items;
    InstallmentPlanModel m_planModel;

    bool m_manualAmount = false;
    bool m_saving = false;
    QString m_method = QStringLiteral("installments");
    int m_months = 6;
    QDateTime m_invoiceDate;
    mutable std::optional<QDateTime> m_firstDueDate;
    QString m_amountText;
    QString m_discountText = QStringLiteral("0");
    QString m_upfrontText = QStringLiteral("0");
    QString m_notesText;
    QString m_lastSavedInvoiceId;
};

} // namespace marqen::invoices
