/*
 * Turns sync conflicts into plain maps that QML can show as cards. Each conflict becomes one map
 * with its id, label, flags, an explanatory note and a list of fields, and each field holds its
 * name and both sides' values as display text. Values and notes come in the language asked for,
 * through SettingsTexts.
 */
#include "conflictcards.h"

#include "settingstexts.h"

#include <QLocale>
#include <QVariantMap>

namespace marqen::app {

QString ConflictCards::noteFor(const sync::SyncConflict &conflict, bool arabic)
{
    // A money record takes precedence: a conflict that is both a money record and cloud-only gets
    // only the money-record note.
    if (conflict.moneyRecord)
        return SettingsTexts::text(QStringLiteral("money_record"), arabic);
    if (conflict.cloudOnly())
        return SettingsTexts::text(QStringLiteral("posted_invoice"), arabic);
    return {};
}

QVariantList ConflictCards::build(const std::vector<sync::SyncConflict> &conflicts, bool arabic)
{
    QVariantList cards;
    for (const sync::SyncConflict &conflict : conflicts) {
        QVariantList fields;
        for (const sync::SyncConflict::Field &field : conflict.fields) {
            fields.append(QVariantMap{{QStringLiteral("name"), QString::fromStdString(field.name)},
                                      {QStringLiteral("mine"), valueText(field.mine, arabic)},
                                      {QStringLiteral("cloud"), valueText(field.cloud, arabic)}});
        }
        // The cloudOnly flag is cleared for money records so that it agrees with the note that
        // noteFor picks.
        cards.append(QVariantMap{
            {QStringLiteral("id"), QString::fromStdString(conflict.id())},
            {QStringLiteral("label"), QString::fromStdString(conflict.label)},
            {QStringLiteral("moneyRecord"), conflict.moneyRecord},
            {QStringLiteral("cloudOnly"), !conflict.moneyRecord && conflict.cloudOnly()},
            {QStringLiteral("note"), noteFor(conflict, arabic)},
            {QStringLiteral("fields"), fields},
        });
    }
    return cards;
}

QString ConflictCards::valueText(const sync::SyncConflict::Json &value, bool arabic)
{
    // Null and the empty string both read as the same empty-value word, so a cleared field never
    // shows blank.
    if (value.is_null())
        return SettingsTexts::text(QStringLiteral("empty_value"), arabic);
    if (value.is_boolean())
        return SettingsTexts::text(value.get<bool>() ? QStringLiteral("yes") : QStringLiteral("no"), arabic);
    if (value.is_string()) {
        const QString text = QString::fromStdString(value.get<std::string>());
        return text.isEmpty() ? SettingsTexts::text(QStringLiteral("empty_value"), arabic) : text;
    }
    if (value.is_number_integer())
        return QString::number(value.get<std::int64_t>());
    if (value.is_number_unsigned())
        return QString::number(value.get<std::uint64_t>());
    // Gives the shortest text that reads back as the same double; for example, 12.5 gives "12.5",
    // not "12.500000".
    if (value.is_number_float())
        return QString::number(value.get<double>(), 'g', QLocale::FloatingPointShortest);
    // Anything else, such as an array or an object, is shown as its dumped JSON text.
    return QString::fromStdString(value.dump());
}

} // namespace marqen::app
