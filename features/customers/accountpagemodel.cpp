/*
 * Base of the customers' page models: it turns every change of the session, the shell, the locale
 * or the fixed moment into one call of the subclass's recompute(), followed by changed(). Session
 * deliveries go through scheduleRefresh(), which waits on a zero-interval single-shot timer so
 * deliveries in one event-loop turn make one redraw. Direct setters redraw at once. Before each
 * recompute the page's own state is handed to the shell, and setShell() takes it back first.
 */
#include "features/customers/accountpagemodel.h"

#include "features/customers/customertexts.h"
#include "core/settings/localeservice.h"


namespace marqen::app::screens {

// Takes the context currently provided for customers' pages, so QML can create the model without
// arguments.
AccountPageModel::AccountPageModel(QObject *parent)
    : AccountPageModel(ContextSource<CustomersContext>::current(), parent)
{
}

AccountPageModel::AccountPageModel(CustomersContext context, QObject *parent)
    : QObject(parent)
    , m_context(std::move(context))
    , m_locale(m_context.screen.locale)
{
    m_refreshTimer.setSingleShot(true);
    // Zero interval: the timer fires on the next event-loop turn, after the deliveries already
    // queued.
    m_refreshTimer.setInterval(0);
    connect(&m_refreshTimer, &QTimer::timeout, this, &AccountPageModel::refresh);
    connect(this, &AccountPageModel::changed, this, [this] { m_notifier.notify(); });
    if (m_locale)
        connect(m_locale, &settings::LocaleService::localeChanged, this, &AccountPageModel::refresh);
}

AccountPageModel::~AccountPageModel() = default;

void AccountPageModel::setSession(AccountDataSession *session)
{
    if (session == m_session)
        return;
    // Drops the old session's connection first, so its later changes no longer schedule redraws
    // here.
    disconnect(m_sessionConnection);
    m_session = session;
    if (session)
        m_sessionConnection = connect(session, &AccountDataSession::changed, this, &AccountPageModel::scheduleRefresh);
    emit sessionChanged();
    refresh();
}

void AccountPageModel::setNow(const QDateTime &now)
{
    m_now = now.isValid() ? std::optional(now) : std::nullopt;
    refresh();
}

void AccountPageModel::scheduleRefresh()
{
    // While the first lists arrive nothing of the page is shown; the end of loading is a change of its own.
    if (m_session && m_session->loading())
        return;
    // A running timer is left alone, so several deliveries share its single timeout.
    if (!m_refreshTimer.isActive())
        m_refreshTimer.start();
}

void AccountPageModel::setShell(PageStates *shell)
{
    if (shell == m_shell)
        return;
    m_shell = shell;
    // Restoring before refresh() lets the first recompute use the kept state, which refresh() then
    // stores back unchanged.
    if (m_shell && !stateKey().isEmpty()) {
        const QVariantMap kept = m_shell->pageState(stateKey());
        if (!kept.isEmpty())
            restorePageState(kept);
    }
    emit shellChanged();
    refresh();
}

void AccountPageModel::refresh()
{
    // Stopping the timer cancels a redraw still pending from scheduleRefresh(), since this one
    // covers it.
    m_refreshTimer.stop();
    if (m_shell && !stateKey().isEmpty())
        m_shell->keepPageState(stateKey(), pageState());
    // The clock is read once per redraw.
    const QDateTime now = m_now.value_or(QDateTime::currentDateTime());
    // Empty lists that live for the program's run, used when there is no session or it has no
    // data.
    static const std::vector<ledger::CustomerModel> noCustomers;
    static const std::vector<ledger::InvoiceModel> noInvoices;
    static const std::vector<ledger::PaymentModel> noPayments;
    static const QHash<QString, ledger::CustomerBalanceSummary> noBalances;
    static const std::vector<accounts::ScheduledDue> noDues;
    const accounts::AccountData *data = m_session ? m_session->data() : nullptr;
    if (data)
        recompute({data->customers(), data->invoices(), data->payments(), data->balances(), data->dues()}, now);
    else
        recompute({noCustomers, noInvoices, noPayments, noBalances, noDues}, now);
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
