#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace marqen::collections {

// The values a reminder names, already written as the customer reads them (amounts formatted, dates as dates).
struct ReminderFields
{
    QString shopName;
    QString shopPhone;
    QString customerName;
    QString amountDue; // what is due now: overdue installments and those falling today
    QString overdueAmount;
    QString nextDueDate; // the next installment after today; empty when there is none
    QString nextDueAmount;
};

// A reminder's text with named fields in braces ("{customer_name}"), filled for one customer.
class ReminderTemplate
{
public:
    // The field names a template may use, in the order the settings screen lists them.
    [[nodiscard]] static QStringList fieldNames();
    // The text a shop starts with, in the interface's language.
    [[nodiscard]] static QString defaultText(bool arabic);
    // `text` with every known field replaced by its value; unknown names and unpaired braces stay as written.
    // When there is no next installment, a line naming its date or amount is left out (a customer would read
    // "next installment: — on —"); other empty fields read nothing, and no line ends in spaces.
    [[nodiscard]] static QString fill(const QString &text, const ReminderFields &fields);
    // "https://wa.me/<number>?text=<text>" with the text percent-encoded as UTF-8.
    [[nodiscard]] static QUrl whatsAppLink(const QString &internationalNumber, const QString &text);
};

} // namespace marqen::collections
