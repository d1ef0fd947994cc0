/*
 * Exposes receipt printing and sharing to QML and C++ callers. For each call it packs the
 * long-lived database, PDF and notice services, plus the current language, into a ReceiptPrinting
 * value. The language is read when the action starts, so a later language switch does not change
 * the notices of a job already running.
 */
#include "features/payments/receiptactions.h"

#include "core/settings/localeservice.h"
#include "features/payments/receiptprinting.h"

namespace marqen::payments {

ReceiptActions::ReceiptActions(ledger::DatabaseService &database, documents::PdfService &pdf,
                               settings::NoticeService &notices, settings::LocaleService &locale, QObject *parent)
    : QObject(parent), m_database(database), m_pdf(pdf), m_notices(notices), m_locale(locale)
{
}

void ReceiptActions::print(const QString &paymentId)
{
    // The result is dropped because failures are already shown as notices. The continuation is
    // tied to this object's lifetime through QCoro's context.
    QCoro::connect(printReceipt(paymentId), this, [](bool) {});
}

void ReceiptActions::share(const QString &paymentId)
{
    QCoro::connect(shareReceipt(paymentId), this, [](bool) {});
}

QCoro::Task<bool> ReceiptActions::printReceipt(QString paymentId)
{
    return ReceiptPrinting::print({&m_database, &m_pdf, &m_notices, m_locale.isArabic()}, std::move(paymentId));
}

QCoro::Task<bool> ReceiptActions::shareReceipt(QString paymentId)
{
    return ReceiptPrinting::share({&m_database, &m_pdf, &m_notices, m_locale.isArabic()}, std::move(paymentId));
}

QCoro::Task<bool> ReceiptActions::printSaved(QString idempotencyKey)
{
    return ReceiptPrinting::printSaved({&m_database, &m_pdf, &m_notices, m_locale.isArabic()},
                                       std::move(idempotencyKey));
}

} // namespace marqen::payments
