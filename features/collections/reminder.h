#pragma once

#include "features/collections/collectionstatus.h"
#include "features/collections/phonenumber.h"

#include <QString>
#include <QUrl>

namespace marqen::collections {

// One reminder ready to send: the text filled for the customer and, when the phone reads as a number, the chat link.
struct Reminder
{
    QString customerId;
    QString customerName;
    QString phone; // as stored; empty without one
    PhoneNumber number;
    QString text;
    QUrl whatsApp; // empty when the phone cannot be read as a number
    std::int64_t dueNowMinor = 0;
    std::int64_t overdueMinor = 0;

    // Fills `templateText` for the customer of `status`: amounts with the currency, dates as day/month/year.
    [[nodiscard]] static Reminder compose(const ledger::CustomerModel &customer, const CollectionStatus &status,
                                          const QString &templateText, const QString &shopName,
                                          const QString &shopPhone);
};

} // namespace marqen::collections
