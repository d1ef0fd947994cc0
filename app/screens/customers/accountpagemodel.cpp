/*
 * Holds the shared behaviour of account page view models. It gathers the session's customers,
 * invoices, payments, balances and installment dues into one snapshot, hands it to the subclass's
 * recompute, then emits changed(). refresh runs on a session change, on the session's changed
 * signal, on a locale change and on setNow, so subclasses do not need to listen themselves.
 */
#include "app/screens/customers/accountpagemodel.h"

#include "app/qmltypes.h"
#include "app/screens/customers/customertexts.h"
#include "core/settings/localeservice.h"

#include <QLoggingCategory>

namespace marqen::app::screens {

namespace {
Q_LOGGING_CATEGORY(lcPages, "marqen.screens")
} // namespace

AccountPageModel::AccountPageModel(QObject *parent)
    : QObject(parent)
    , m_locale(qmlServiceRegistry().find<settings::LocaleService>())
{
    // Without a LocaleService the model gets no language updates, and arabic() falls back to true.
    if (m_locale)
        connect(m_locale, &settings::LocaleService::localeChanged, this, &AccountPageModel::refresh);
}

AccountPageModel::~AccountPageModel() = default;

void AccountPageModel::setSession(AccountDataSession *session)
{
    if (session == m_session)
        return;
    // The old session's connection is dropped before switching, so the previous session can no
    // longer trigger refresh.
    disconnect(m_sessionConnection);
    m_session = session;
    if (session)
        m_sessionConnection = connect(session, &AccountDataSession::changed, this, &AccountPageModel::refresh);
    emit sessionChanged();
    refresh();
}

void AccountPageModel::setNow(const QDateTime &now)
{
    m_now = now.isValid() ? std::optional(now) : std::nullopt;
    refresh();
}

void AccountPageModel::refresh()
{
    // The clock is read once per redraw.
    const QDateTime now = m_now.value_or(QDateTime::currentDateTime());
    // These function-level statics give the no-session snapshot empty lists that outlive this
    // call.
    static const std::vector<ledger::CustomerModel> noCustomers;
    static const std::vector<ledger::InvoiceModel> noInvoices;
    static const std::vector<ledger::PaymentModel> noPayments;
    static const QHash<QString, ledger::CustomerBalanceSummary> noBalances;
    std::vector<invoices::ScheduledDue> dues;
    const invoices::AccountData *data = m_session ? m_session->data() : nullptr;
    if (data) {
        try {
            dues = data->dues();
        } catch (const std::exception &error) {
            // Only terms the database refuses can get here; the page still shows everything else.
            qCWarning(lcPages) << "Installment dues not computed:" << error.what();
        }
        recompute({data->customers(), data->invoices(), data->payments(), data->balances(), dues}, now);
    } else {
        // With no session the dues also stay empty, so the subclass sees an entirely empty
        // snapshot.
        recompute({noCustomers, noInvoices, noPayments, noBalances, dues}, now);
    }
    emit changed();
}

bool AccountPageModel::arabic() const
{
    return m_locale ? m_locale->isArabic() : true;
}

QString AccountPageModel::text(const char *key) const
{
    return CustomerTexts::text(QLatin1String(key), arabic());
}

} // namespace marqen::app::screens
