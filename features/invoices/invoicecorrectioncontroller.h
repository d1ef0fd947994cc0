#pragma once

#include "core/ledger/ledgermodels.h"
#include "features/accounts/correctioncontroller.h"
#include "features/invoices/invoicerepository.h"

#include <QDateTime>
#include <QString>
#include <QVariantList>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace marqen::invoices {

// The void and the return of one posted invoice, as their dialogs read and write them: the reason (required), the
// amount of a return (chosen lines or a typed amount), what the confirmation says will happen, and the notices of
// the outcome. Nothing is edited or deleted: a void is a dated reversal, a return a dated refund. Words follow the
// current language; amounts are minor units, formatted for display.
// The base named in full: the QML type registrar reads it as written.
class InvoiceCorrectionController final : public marqen::accounts::CorrectionController
{
    Q_OBJECT
    Q_PROPERTY(QString invoiceId READ invoiceId NOTIFY changed)
    // The invoice is posted: it may be voided or returned.
    Q_PROPERTY(bool available READ available NOTIFY changed)
    Q_PROPERTY(QString amountText READ amountText WRITE setAmountText NOTIFY changed)
    // A return of chosen lines (true) or of a typed amount.
    Q_PROPERTY(bool byLines READ byLines WRITE setByLines NOTIFY changed)
    // The invoice's lines: [{description, amount (formatted), checked}].
    Q_PROPERTY(QVariantList lines READ lines NOTIFY changed)
    Q_PROPERTY(bool hasLines READ hasLines NOTIFY changed)
    Q_PROPERTY(QString returnAmountText READ returnAmountText NOTIFY changed)
    Q_PROPERTY(QString returnableText READ returnableText NOTIFY changed)
    Q_PROPERTY(bool canVoid READ canVoid NOTIFY changed)
    Q_PROPERTY(bool canReturn READ canReturn NOTIFY changed)
    // What happens, said before it happens.
    Q_PROPERTY(QString voidConfirmation READ voidConfirmation NOTIFY changed)
    Q_PROPERTY(QString returnConfirmation READ returnConfirmation NOTIFY changed)
    // Why the action is not offered yet: an empty reason, an amount out of range; empty when it is.
    Q_PROPERTY(QString voidProblem READ voidProblem NOTIFY changed)
    Q_PROPERTY(QString returnProblem READ returnProblem NOTIFY changed)

public:
    InvoiceCorrectionController(InvoiceRepository repository, settings::NoticeService &notices,
                                settings::LocaleService &locale, QObject *parent = nullptr);

    // The invoice and its lines as the page read them; clears what was typed.
    void setInvoice(const ledger::InvoiceModel &invoice, std::vector<ledger::InvoiceItemModel> lines);

    [[nodiscard]] QString invoiceId() const;
    [[nodiscard]] bool available() const;
    [[nodiscard]] const QString &amountText() const { return m_amountText; }
    void setAmountText(const QString &text);
    [[nodiscard]] bool byLines() const { return m_byLines; }
    void setByLines(bool byLines);
    [[nodiscard]] QVariantList lines() const;
    [[nodiscard]] bool hasLines() const { return !m_lines.empty(); }
    [[nodiscard]] QString returnAmountText() const;
    [[nodiscard]] QString returnableText() const;
    [[nodiscard]] bool canVoid() const { return available() && voidProblem().isEmpty() && !busy(); }
    [[nodiscard]] bool canReturn() const { return available() && returnProblem().isEmpty() && !busy(); }
    [[nodiscard]] QString voidConfirmation() const;
    [[nodiscard]] QString returnConfirmation() const;
    [[nodiscard]] QString voidProblem() const;
    [[nodiscard]] QString returnProblem() const;

    // What is left to return: net − earlier returns.
    [[nodiscard]] std::int64_t returnableMinor() const;
    // The return as chosen: the chosen lines' amounts (the ledger's one rule for a line), or the typed amount;
    // none when nothing valid is chosen or typed.
    [[nodiscard]] std::optional<std::int64_t> returnAmountMinor() const;

    // Clears the reason, the amount and the choice of lines (a dialog opens).
    Q_INVOKABLE void reset() override;
    Q_INVOKABLE void setLineChecked(int index, bool checked);
    Q_INVOKABLE void voidInvoice();
    Q_INVOKABLE void recordReturn();
    // Dated `at`. True when written; a refusal shows an error notice and changes nothing.
    QCoro::Task<bool> submitVoid(QDateTime at);
    QCoro::Task<bool> submitReturn(QDateTime at);

    // A label in the given language.
    [[nodiscard]] static QString text(const QString &key, bool arabic);

private:
    InvoiceRepository m_repository;
    std::optional<ledger::InvoiceModel> m_invoice;
    std::vector<ledger::InvoiceItemModel> m_lines;
    std::vector<bool> m_checked;
    QString m_amountText;
    bool m_byLines = false;
};

} // namespace marqen::invoices
