/*
 * Fills a reminder text line by line, replacing each `{name}` found in `valuesOf` with its value.
 * It also builds the chat link for the filled text. `valuesOf` must name the same fields as
 * `fieldNames`, or a listed field would stay unreplaced.
 */
#include "features/collections/remindertemplate.h"

#include <QHash>

namespace marqen::collections {

namespace {

QHash<QString, QString> valuesOf(const ReminderFields &f)
{
    return {{QStringLiteral("shop_name"), f.shopName},
            {QStringLiteral("shop_phone"), f.shopPhone},
            {QStringLiteral("customer_name"), f.customerName},
            {QStringLiteral("amount_due"), f.amountDue},
            {QStringLiteral("overdue_amount"), f.overdueAmount},
            {QStringLiteral("next_due_date"), f.nextDueDate},
            {QStringLiteral("next_due_amount"), f.nextDueAmount}};
}

} // namespace

QStringList ReminderTemplate::fieldNames()
{
    return {QStringLiteral("shop_name"),     QStringLiteral("shop_phone"),     QStringLiteral("customer_name"),
            QStringLiteral("amount_due"),    QStringLiteral("overdue_amount"), QStringLiteral("next_due_date"),
            QStringLiteral("next_due_amount")};
}

QString ReminderTemplate::defaultText(bool arabic)
{
    if (arabic)
        return QStringLiteral("السلام عليكم {customer_name}،\n"
                              "نذكّركم بأن المستحق عليكم الآن {amount_due}، منها متأخر {overdue_amount}.\n"
                              "القسط القادم {next_due_amount} بتاريخ {next_due_date}.\n"
                              "شكرًا لكم، {shop_name} {shop_phone}");
    return QStringLiteral("Hello {customer_name},\n"
                          "A friendly reminder: {amount_due} is due now, of which {overdue_amount} is overdue.\n"
                          "Next installment: {next_due_amount} on {next_due_date}.\n"
                          "Thank you, {shop_name} {shop_phone}");
}

QString ReminderTemplate::fill(const QString &text, const ReminderFields &fields)
{
    const QHash<QString, QString> values = valuesOf(fields);
    // Counts as "no next installment" only when both its date and its amount are empty.
    const bool noNextDue = fields.nextDueDate.isEmpty() && fields.nextDueAmount.isEmpty();
    QStringList lines;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        QString out;
        out.reserve(line.size() + 32);
        bool namesNextDue = false;
        qsizetype i = 0;
        while (i < line.size()) {
            if (line[i] == u'{') {
                // Without a closing brace, indexOf gives -1, so `close > i` fails and the brace is
                // copied as text. An unknown name also falls through and is copied one character
                // at a time.
                const qsizetype close = line.indexOf(u'}', i + 1);
                if (close > i) {
                    // Spaces inside the braces are ignored, so "{ shop_name }" matches too.
                    const QString name = line.mid(i + 1, close - i - 1).trimmed();
                    const auto found = values.constFind(name);
                    if (found != values.cend()) {
                        // Any field whose name starts with "next_due" marks the line.
                        namesNextDue = namesNextDue || name.startsWith(u"next_due");
                        out += *found;
                        i = close + 1;
                        continue;
                    }
                }
            }
            out += line[i];
            ++i;
        }
        // The whole line is dropped, e.g. "Next: {next_due_amount} on {next_due_date}." with both
        // values empty.
        if (namesNextDue && noNextDue)
            continue;
        // A field left empty at the end of a line (a shop without a phone) leaves no trailing space.
        while (out.endsWith(QLatin1Char(' ')))
            out.chop(1);
        lines.append(out);
    }
    return lines.join(QLatin1Char('\n'));
}

QUrl ReminderTemplate::whatsAppLink(const QString &internationalNumber, const QString &text)
{
    // Encoded by hand: QUrlQuery would leave "+", "&" and "=" of the text as they are.
    const QByteArray encoded = QUrl::toPercentEncoding(text);
    // Strict mode makes malformed input produce an invalid URL instead of being corrected.
    return QUrl(QStringLiteral("https://wa.me/") + internationalNumber + QStringLiteral("?text=")
                    + QString::fromLatin1(encoded),
                QUrl::StrictMode);
}

} // namespace marqen::collections
