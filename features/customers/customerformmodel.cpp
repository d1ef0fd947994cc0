/*
 * Backs the customer form: it holds the editable fields, loads an existing customer through the
 * repository's watch, validates, and writes a create or an update as a coroutine. Setting a
 * non-empty id starts load(); the first answer from the stream either fills name, phone and notes
 * or sets loadError, and the stream is then dropped on a later event-loop turn. canSave is false
 * while loading, while saving and after a load error, so save does nothing until a load has
 * finished cleanly. The opening balance applies only to new customers. saveTask copies everything
 * it needs before awaiting, so the outcome notice still appears if the form is destroyed
 * meanwhile.
 */
#include "features/customers/customerformmodel.h"

#include "features/customers/customerscontext.h"
#include "features/customers/customertexts.h"
#include "core/base/errors.h"
#include "core/base/localday.h"
#include "core/base/moneyutils.h"
#include "core/settings/localeservice.h"
#include "core/settings/noticeservice.h"

#include <QLoggingCategory>
#include <QPointer>

namespace marqen::app::screens {

namespace {

Q_LOGGING_CATEGORY(lcCustomerForm, "marqen.screens.customerform")

std::optional<QString> presentOrNone(const QString &text)
{
    // A whitespace-only field becomes none, so no empty phone or notes is stored; for example "
    // 055 " gives "055" and "   " gives none.
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

} // namespace

// Takes the screen context of the current CustomersContext; this is the parameterless constructor
// that a QML_ELEMENT needs when QML creates the form.
CustomerFormModel::CustomerFormModel(QObject *parent)
    : CustomerFormModel(ContextSource<CustomersContext>::current().screen, parent)
{
}

CustomerFormModel::CustomerFormModel(const ScreenContext &context, QObject *parent)
    : CustomerFormModel(customers::CustomerRepository(context.db()), context.notify(), context.language(), parent)
{
}

// The opening day starts at the start of today, so a new customer's previous balance is dated
// today unless another day is chosen.
CustomerFormModel::CustomerFormModel(customers::CustomerRepository repository, settings::NoticeService &notices,
                                     settings::LocaleService &locale, QObject *parent)
    : QObject(parent)
    , m_repository(std::move(repository))
    , m_notices(notices)
    , m_locale(locale)
    , m_openingDate(base::LocalDay::start(QDate::currentDate()))
{
}

CustomerFormModel::~CustomerFormModel() = default;

QString CustomerFormModel::text(const char *key) const
{
    // The language is checked on each call, so the texts follow the current locale.
    return CustomerTexts::text(QLatin1String(key), m_locale.isArabic());
}

void CustomerFormModel::setOpeningText(const QString &text)
{
    if (m_openingText == text)
        return;
    m_openingText = text;
    emit fieldsChanged();
}

void CustomerFormModel::setOpeningDate(const QDateTime &date)
{
    if (m_openingDate == date)
        return;
    m_openingDate = date;
    emit fieldsChanged();
}

QString CustomerFormModel::openingError() const
{
    // Reports an error only for a new customer whose non-blank text parseToMinor rejects; while
    // editing, or with a blank field, it stays empty.
    if (editing() || m_openingText.trimmed().isEmpty() || base::MoneyUtils::parseToMinor(m_openingText))
        return {};
    return text("opening_invalid");
}

std::optional<ledger::OpeningBalance> CustomerFormModel::opening() const
{
    if (editing())
        return std::nullopt;
    const std::optional<std::int64_t> amount = base::MoneyUtils::parseToMinor(m_openingText);
    // A zero amount writes no opening entry. Unparsable text also gives none here, but saveTask
    // stops on openingError before it gets this far.
    if (!amount || *amount == 0)
        return std::nullopt;
    // An invalid chosen date falls back to today.
    const QDate day = m_openingDate.isValid() ? m_openingDate.date() : QDate::currentDate();
    return ledger::OpeningBalance{*amount, base::LocalDay::start(day)};
}

void CustomerFormModel::setCustomerId(const QString &id)
{
    if (id == m_customerId)
        return;
    m_customerId = id;
    emit customerIdChanged();
    // Clearing the id neither reloads nor clears the fields already shown.
    if (!m_customerId.isEmpty())
        load();
}

void CustomerFormModel::setName(const QString &name)
{
    if (name == m_name)
        return;
    // The check above compares the untruncated input. Anything past kNameLimit (160 characters) is
    // cut off before it is stored.
    m_name = name.left(kNameLimit);
    emit fieldsChanged();
    // Only a non-blank name clears the "required" error; a blank one leaves it shown.
    if (!m_name.trimmed().isEmpty())
        setNameError({});
}

void CustomerFormModel::setPhone(const QString &phone)
{
    if (phone == m_phone)
        return;
    m_phone = phone.left(kPhoneLimit);
    emit fieldsChanged();
}

void CustomerFormModel::setNotes(const QString &notes)
{
    if (notes == m_notes)
        return;
    m_notes = notes.left(kNotesLimit);
    emit fieldsChanged();
}

void CustomerFormModel::setNameError(const QString &error)
{
    if (error == m_nameError)
        return;
    m_nameError = error;
    emit nameErrorChanged();
}

void CustomerFormModel::load()
{
    if (m_customerId.isEmpty())
        return;
    m_loading = true;
    // Clearing the previous error is what lets a retry re-enable canSave once the load succeeds.
    m_loadError.clear();
    emit stateChanged();
    // Only the first result counts; the stream goes once it has answered (never from inside its own callback).
    auto done = [this](const std::optional<ledger::CustomerModel> &customer, const QString &failure) {
        // The guard is m_loading, which finishLoad clears, so any later emission from the same
        // stream is ignored.
        if (!m_loading)
            return;
        finishLoad(customer, failure);
        QMetaObject::invokeMethod(this, [this] { m_loadStream.reset(); }, Qt::QueuedConnection);
    };
    try {
        // A retry replaces the earlier stream. An empty error message becomes "?" so that
        // finishLoad, which tests for an empty failure, still treats the answer as a failure.
        m_loadStream = m_repository.watchOne(
            m_customerId, [done](std::optional<ledger::CustomerModel> customer) { done(customer, {}); },
            [done](const QString &message) { done(std::nullopt, message.isEmpty() ? QStringLiteral("?") : message); });
    } catch (const std::exception &error) {
        // A throw while opening the stream finishes the load at once, with no callback involved.
        finishLoad(std::nullopt, errorText(error));
    }
}

void CustomerFormModel::finishLoad(const std::optional<ledger::CustomerModel> &customer, const QString &failure)
{
    // A failure takes precedence over any customer passed with it.
    if (!failure.isEmpty()) {
        qCWarning(lcCustomerForm) << "Reading the customer failed:" << failure;
        m_loadError = text("load_customer_failed");
    } else if (!customer) {
        // Archived customers read as none too.
        m_loadError = text("not_editable");
    } else {
        // Only name, phone and notes are filled in; the opening fields are left alone because they
        // never apply when editing.
        m_name = customer->name;
        m_phone = customer->phone.value_or(QString());
        m_notes = customer->notes.value_or(QString());
        emit fieldsChanged();
    }
    m_loading = false;
    emit stateChanged();
}

void CustomerFormModel::save()
{
    // The task's result is ignored here; the outcome reaches the page through notices,
    // stateChanged and closeRequested.
    QCoro::connect(saveTask(), this, [](bool) {});
}

QCoro::Task<bool> CustomerFormModel::saveTask()
{
    // A second tap while a save is under way returns false at this point.
    if (!canSave())
        co_return false;
    if (m_name.trimmed().isEmpty()) {
        setNameError(text("name_required"));
        co_return false;
    }
    // The opening error is already shown through its property, so nothing else is reported.
    if (!openingError().isEmpty())
        co_return false;
    setNameError({});
    m_saving = true;
    emit stateChanged();

    // The write outlives the form if the user leaves meanwhile: keep what it needs in this frame.
    QPointer<CustomerFormModel> self(this);
    const customers::CustomerRepository repository = m_repository;
    settings::NoticeService &notices = m_notices;
    settings::LocaleService &locale = m_locale;
    const QString id = m_customerId;
    const QString name = m_name.trimmed();
    const std::optional<QString> phone = presentOrNone(m_phone);
    const std::optional<QString> notes = presentOrNone(m_notes);
    const std::optional<ledger::OpeningBalance> openingBalance = opening();
    bool saved = false;
    QString failure;
    try {
        // An empty id creates the customer together with its opening balance; an update never
        // passes an opening balance.
        if (id.isEmpty()) {
            auto creating = repository.create(name, phone, notes, openingBalance);
            co_await std::move(creating);
        } else {
            auto updating = repository.update(id, name, phone, notes);
            co_await std::move(updating);
        }
        saved = true;
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    if (saved) {
        // The notice uses the copied locale and notices references, which stay usable after the
        // form is gone.
        notices.success(locale.text(id.isEmpty() ? QStringLiteral("customer_created") : QStringLiteral("customer_updated")));
    } else {
        qCWarning(lcCustomerForm) << "Saving the customer failed:" << failure;
        notices.error(locale.text(QStringLiteral("error_generic")) + QStringLiteral(": ") + failure);
    }
    // If the form was destroyed during the await, none of its members may be touched.
    if (!self)
        co_return saved;
    m_saving = false;
    emit stateChanged();
    // The page closes only on success; after a failure the form stays open with what was typed.
    if (saved)
        emit closeRequested();
    co_return saved;
}

} // namespace marqen::app::screens
