/*
 * Fills a reminder template for one customer from their collection status and the shop's details.
 * It attaches a chat link only when the stored phone normalizes to a valid number.
 */
#include "features/collections/reminder.h"

#include "core/base/moneyutils.h"
#include "features/collections/remindertemplate.h"

namespace marqen::collections {

namespace {

QString dayText(const QDate &day)
{
    // Day and month carry no leading zeros: 5 March 2026 reads "5/3/2026".
    return QStringLiteral("%1/%2/%3").arg(day.day()).arg(day.month()).arg(day.year());
}

} // namespace

Reminder Reminder::compose(const ledger::CustomerModel &customer, const CollectionStatus &status,
                           const QString &templateText, const QString &shopName, const QString &shopPhone)
{
    ReminderFields fields;
    // As on the invoices: a shop that has not written its name is "Marqen".
    fields.shopName = shopName.trimmed().isEmpty() ? QStringLiteral("Marqen") : shopName.trimmed();
    fields.shopPhone = shopPhone.trimmed();
    fields.customerName = customer.name;
    fields.amountDue = base::MoneyUtils::formatMinor(status.dueNowMinor);
    fields.overdueAmount = base::MoneyUtils::formatMinor(status.overdueMinor);
    // Without a next due, both next-due fields are left unset before filling.
    if (status.nextDue) {
        fields.nextDueDate = dayText(status.nextDue->dueDate);
        fields.nextDueAmount = base::MoneyUtils::formatMinor(status.nextDue->remainingMinor);
    }

    Reminder reminder;
    reminder.customerId = customer.id;
    reminder.customerName = customer.name;
    // A customer without a phone gets an empty string, which normalize() reports as Missing.
    reminder.phone = customer.phone.value_or(QString());
    reminder.number = PhoneNumber::normalize(reminder.phone);
    reminder.text = ReminderTemplate::fill(templateText, fields);
    // With an invalid number whatsApp stays an empty URL, and the number's problem says why.
    if (reminder.number.valid())
        reminder.whatsApp = ReminderTemplate::whatsAppLink(reminder.number.international, reminder.text);
    reminder.dueNowMinor = status.dueNowMinor;
    reminder.overdueMinor = status.overdueMinor;
    return reminder;
}

} // namespace marqen::collections
