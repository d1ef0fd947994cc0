/*
 * Wraps one AccountData for a QML page, built over the current screen context's database and kept
 * owned by C++. Each of the data's three signals bumps the revision, emits changed() and calls the
 * notifier. The data stops listening when the session is destroyed. The static helpers read any
 * AccountData's loaded customers, as chooser entries or by id.
 */
#include "features/accounts/accountdatasession.h"

#include "features/accounts/screencontext.h"

#include <QQmlEngine>
#include <QVariantMap>

namespace marqen::app::screens {

AccountDataSession::AccountDataSession(QObject *parent)
    : QObject(parent)
    , m_data(std::make_unique<accounts::AccountData>(ContextSource<ScreenContext>::current().db()))
{
    // QML must not delete the object the `data` property hands out; m_data owns it, so ownership
    // stays with C++.
    QQmlEngine::setObjectOwnership(m_data.get(), QQmlEngine::CppOwnership);
    // Changes to the lists, to loading and to the error all take this one path, so a page bound to
    // `revision` redraws after any of them.
    auto bump = [this] {
        ++m_revision;
        emit changed();
        m_notifier.notify();
    };
    connect(m_data.get(), &accounts::AccountData::changed, this, bump);
    connect(m_data.get(), &accounts::AccountData::loadingChanged, this, bump);
    connect(m_data.get(), &accounts::AccountData::errorChanged, this, bump);
}

AccountDataSession::~AccountDataSession()
{
    // Stops deliveries before m_data destroys the data, so no refresh reaches this session while
    // it is being torn down.
    m_data->dispose();
}

QVariantList AccountDataSession::customerEntries() const
{
    return customerEntries(*m_data);
}

QVariantList AccountDataSession::customerEntries(const accounts::AccountData &data)
{
    QVariantList entries;
    entries.reserve(static_cast<qsizetype>(data.customers().size()));
    for (const ledger::CustomerModel &customer : data.customers()) {
        entries.append(QVariantMap{{QStringLiteral("id"), customer.id},
                                   {QStringLiteral("name"), customer.name},
                                   {QStringLiteral("phone"), customer.phone.value_or(QString())}});
    }
    return entries;
}

const ledger::CustomerModel *AccountDataSession::customerById(const accounts::AccountData &data, const QString &id)
{
    // An empty id returns null at once, without scanning the list.
    if (id.isEmpty())
        return nullptr;
    for (const ledger::CustomerModel &customer : data.customers()) {
        if (customer.id == id)
            return &customer;
    }
    return nullptr;
}

} // namespace marqen::app::screens
