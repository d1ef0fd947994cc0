#pragma once

#include "core/base/localday.h"
#include "features/accounts/collectionledger.h"

#include <QDate>
#include <QString>

namespace marqen::test {

// A small ledger written by hand: customers, sales with their terms (and the upfront payment the real write
// records with a sale), payments, and each customer's balance from them.
class CollectionLedger
{
public:
    CollectionLedger &customer(const QString &id, const QString &name = {}, const QString &phone = {})
    {
        ledger::CustomerModel c;
        c.id = id;
        c.name = name.isEmpty() ? id : name;
        if (!phone.isEmpty())
            c.phone = phone;
        m_ledger.customers.push_back(c);
        return *this;
    }

    // A sale of `net` on `date`: "installments" over `months` from `firstDue`, "credit" due on `firstDue`, or
    // "cash"; `status` "posted" unless said otherwise.
    CollectionLedger &sale(const QString &customerId, std::int64_t net, QDate date, const QString &method, int months,
                           QDate firstDue, std::int64_t upfront = 0, const QString &status = QStringLiteral("posted"))
    {
        ledger::InvoiceModel invoice;
        invoice.id = QStringLiteral("inv-%1").arg(++m_invoices, 3, 10, QLatin1Char('0'));
        invoice.customerId = customerId;
        invoice.status = status;
        invoice.totalMinor = net;
        invoice.invoiceDateMs = base::LocalDay::startMs(date);
        m_ledger.invoices.push_back(invoice);
        accounts::InvoiceTerms terms;
        terms.invoiceId = invoice.id;
        terms.customerId = customerId;
        terms.method = method;
        terms.upfrontMinor = method == u"cash" ? net : upfront;
        terms.months = months;
        terms.firstDueDateMs = base::LocalDay::startMs(firstDue.isValid() ? firstDue : date);
        m_ledger.terms.push_back(terms);
        if (terms.upfrontMinor > 0)
            pay(customerId, terms.upfrontMinor, date);
        return *this;
    }

    CollectionLedger &installments(const QString &customerId, std::int64_t net, int months, QDate firstDue,
                                   QDate date = {})
    {
        return sale(customerId, net, date.isValid() ? date : firstDue.addMonths(-1), QStringLiteral("installments"),
                    months, firstDue);
    }

    CollectionLedger &pay(const QString &customerId, std::int64_t amount, QDate date, QTime time = QTime(12, 0))
    {
        ledger::PaymentModel payment;
        payment.id = QStringLiteral("pay-%1").arg(m_ledger.payments.size() + 1);
        payment.customerId = customerId;
        payment.amountMinor = amount;
        payment.paymentDateMs = base::LocalDay::instant(date, time).toMSecsSinceEpoch();
        m_ledger.payments.push_back(payment);
        return *this;
    }

    // Balances as the ledger entries give them: posted sales less every payment.
    [[nodiscard]] accounts::LedgerSnapshot build() const
    {
        accounts::LedgerSnapshot out = m_ledger;
        for (const ledger::CustomerModel &c : out.customers) {
            ledger::CustomerBalanceSummary b;
            for (const ledger::InvoiceModel &i : out.invoices)
                if (i.customerId == c.id && i.isPosted())
                    b.invoiced += i.netMinor();
            for (const ledger::PaymentModel &p : out.payments)
                if (p.customerId == c.id)
                    b.payments += p.amountMinor;
            b.outstanding = b.invoiced - b.payments;
            out.balances.insert(c.id, b);
        }
        return out;
    }

private:
    accounts::LedgerSnapshot m_ledger;
    int m_invoices = 0;
};

} // namespace marqen::test
