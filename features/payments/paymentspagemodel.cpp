/*
 * Backs the payments list page by holding one live payments query for the current trimmed search
 * text and turning each delivered list into QML rows. Every constructor ends in the repository
 * one, which starts listening at once. A search change that alters the trimmed text opens a new
 * query, and both the data and the error callback end loading. The language flag is only read when
 * rows are built, so a locale change just re-emits rowsChanged.
 */
#include "features/payments/paymentspagemodel.h"

#include "features/payments/paymentscontext.h"
#include "features/payments/paymenttexts.h"

#include "core/ledger/databaseservice.h"
#include "core/ledger/localquerystream.h"
#include "core/ledger/upfrontpaymentnotes.h"
#include "core/settings/localeservice.h"

#include <QLoggingCategory>
#include <QVariantMap>

Q_LOGGING_CATEGORY(lcPaymentsPage, "marqen.screens.payments")

namespace marqen::app {

PaymentsPageModel::PaymentsPageModel(QObject *parent)
    : PaymentsPageModel(ContextSource<PaymentsContext>::current(), parent)
{
}

PaymentsPageModel::PaymentsPageModel(const PaymentsContext &context, QObject *parent)
    : PaymentsPageModel(context.paymentRepository(), parent)
{
    auto &locale = context.screen.language();
    m_arabic = locale.isArabic();
    // A locale change needs no new query: the rows are rebuilt from the stored payments with the
    // new flag.
    connect(&locale, &settings::LocaleService::localeChanged, this, [this, &locale] {
        m_arabic = locale.isArabic();
        emit rowsChanged();
    });
}

PaymentsPageModel::PaymentsPageModel(payments::PaymentRepository repository, QObject *parent)
    : QObject(parent)
    , m_repository(std::move(repository))
{
    listen();
}

PaymentsPageModel::~PaymentsPageModel() = default;

QString PaymentsPageModel::dateLine(const ledger::PaymentModel &payment, bool arabic)
{
    QString line = payment.paymentDate().date().toString(QStringLiteral("yyyy-MM-dd"));
    QString notes = payment.notes.value_or(QString());
    // An invoice's upfront payment names the invoice by its number, as the invoice is shown everywhere; the
    // number reads left to right inside Arabic text.
    if (const QString invoiceId = ledger::upfrontInvoiceId(payment); !invoiceId.isEmpty()) {
        // This replaces any stored notes. For example, an invoice id starting with 3f9a2c71 gives
        // "#3f9a2c71", wrapped in the isolate marks, inside the note text.
        notes = PaymentTexts::text(QStringLiteral("upfront_payment_note"), arabic)
                    .arg(QString(QChar(0x2066)) + QLatin1Char('#') + invoiceId.left(8) + QChar(0x2069));
    }
    if (!notes.isEmpty())
        line += QStringLiteral(" • ") + notes;
    return line;
}

QString PaymentsPageModel::displayName(const ledger::PaymentModel &payment, bool arabic)
{
    const QString name = payment.customerName.value_or(QString());
    return name.isEmpty() ? PaymentTexts::text(QStringLiteral("unknown_customer"), arabic) : name;
}

QVariantList PaymentsPageModel::rows() const
{
    QVariantList rows;
    for (const auto &payment : m_payments) {
        rows << QVariantMap{{QStringLiteral("id"), payment.id},
                            {QStringLiteral("customerId"), payment.customerId},
                            {QStringLiteral("customerName"), displayName(payment, m_arabic)},
                            {QStringLiteral("dateLine"), dateLine(payment, m_arabic)},
                            {QStringLiteral("amount"), payment.formattedAmount()}};
    }
    return rows;
}

void PaymentsPageModel::setSearchField(const QString &text)
{
    if (text == m_field)
        return;
    m_field = text;
    const QString trimmed = text.trimmed();
    // The raw field and the trimmed search are kept apart. Typing a trailing space changes the
    // field and emits searchChanged, but keeps the running query.
    const bool searchChangedToo = trimmed != m_search;
    m_search = trimmed;
    emit searchChanged();
    if (searchChangedToo)
        listen();
}

void PaymentsPageModel::listen()
{
    // The previous query is released before a new one is opened for the new text, and the view
    // shows loading until the new query delivers or fails.
    m_stream.reset();
    m_loading = true;
    emit rowsChanged();
    // An empty trimmed search is passed as no search at all.
    const std::optional<QString> search = m_search.isEmpty() ? std::nullopt : std::optional<QString>(m_search);
    m_stream = m_repository.watchAll(
        search,
        [this](std::vector<ledger::PaymentModel> payments) {
            m_payments = std::move(payments);
            m_loading = false;
            emit rowsChanged();
        },
        [this](const QString &message) {
            qCWarning(lcPaymentsPage) << "Payments not read:" << message;
            m_loading = false;
            emit rowsChanged();
        });
}

} // namespace marqen::app
