/*
 * Checks whether a backup text would pass an import, without writing anything. It also reads
 * stored backups from the backend table and keeps each user's last verification in the settings
 * store. verify runs the same preparePlan as an import, photo conversion included, and turns any
 * exception into a verdict that is not ok and carries a message; verifyInBackground runs verify on
 * a worker thread. fetchLatest lists the user's rows, picks the greatest day key and then calls
 * fetch for that row's data. store and load round-trip a Record as compact JSON.
 */
#include "core/backup/backupverifier.h"

#include "core/backend/backendclient.h"
#include "core/backup/backupservice.h"
#include "core/base/errors.h"
#include "core/settings/settingsstore.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace marqen::backup {

BackupVerifier::Verdict BackupVerifier::verify(const QByteArray &text, const std::optional<QString> &account)
{
    Verdict verdict;
    try {
        // Photo conversion inside preparePlan blocks the calling thread until it completes.
        const BackupImportPlan plan = BackupService::preparePlan(text, account);
        verdict.ok = true;
        verdict.customers = plan.count("customers");
        verdict.invoices = plan.count("invoices");
        verdict.payments = plan.count("payments");
        verdict.balanceMinor = plan.balanceMinor();
    } catch (const FormatError &e) {
        // A FormatError's message is the import's own refusal; any other exception gets a generic
        // message.
        verdict.message = errorText(e);
    } catch (const std::exception &) {
        verdict.message = QStringLiteral("ملف النسخة غير صالح");
    }
    return verdict;
}

QCoro::Task<BackupVerifier::Verdict> BackupVerifier::verifyInBackground(QByteArray text,
                                                                        std::optional<QString> account)
{
    // Text and account are moved into the lambda, so the worker owns its copies, and verify uses
    // no shared state.
    auto checking = QtConcurrent::run([text = std::move(text), account = std::move(account)] {
        return verify(text, account);
    });
    co_return co_await checking;
}

QCoro::Task<QByteArray> BackupVerifier::fetch(backend::BackendClient &client, QString user, QString device,
                                              QString day)
{
    auto reading = client.select(kBackupsTable, QStringLiteral("data"),
                                 {{QStringLiteral("user_id"), user},
                                  {QStringLiteral("device"), device},
                                  {QStringLiteral("backup_day"), day}},
                                 backend::BackendClient::Rows::Single);
    const nlohmann::ordered_json row = co_await std::move(reading);
    // The "data" member is serialized again with dump, so the verifier checks that JSON text. at()
    // throws when the member is missing.
    co_return QByteArray::fromStdString(row.at("data").dump());
}

QCoro::Task<std::optional<BackupVerifier::Stored>> BackupVerifier::fetchLatest(backend::BackendClient &client,
                                                                               QString user)
{
    // Only the day and device columns are listed, so the full backup is downloaded just once, for
    // the chosen row.
    auto listing = client.select(kBackupsTable, QStringLiteral("backup_day,device"), {{QStringLiteral("user_id"), user}});
    const nlohmann::ordered_json rows = co_await std::move(listing);
    std::optional<Stored> latest;
    for (const auto &row : rows) {
        // A row without a day reads as empty text, and any later non-empty day replaces it.
        // Because the test is strict, the first row listed wins when two rows share a day.
        const QString day = QString::fromStdString(row.value("backup_day", std::string()));
        const QString device = QString::fromStdString(row.value("device", std::string()));
        // Day keys of four-digit years compare as text.
        if (!latest || day > latest->day)
            latest = Stored{day, device, {}};
    }
    if (!latest)
        co_return std::nullopt;
    auto fetching = fetch(client, user, latest->device, latest->day);
    latest->text = co_await std::move(fetching);
    co_return latest;
}

void BackupVerifier::store(settings::SettingsStore &settings, const QString &user, const Record &record)
{
    // The time is written with milliseconds in ISO form, the same format load parses.
    const QJsonObject json{{QStringLiteral("at"), record.at.toString(Qt::ISODateWithMs)},
                           {QStringLiteral("day"), record.day},
                           {QStringLiteral("ok"), record.ok},
                           {QStringLiteral("message"), record.message}};
    settings.setText(kRecordKeyPrefix + user, QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact)));
}

std::optional<BackupVerifier::Record> BackupVerifier::load(const settings::SettingsStore &settings, const QString &user)
{
    const std::optional<QString> text = settings.text(kRecordKeyPrefix + user);
    if (!text)
        return std::nullopt;
    // Malformed text yields an empty object, whose missing "at" makes the record invalid below.
    const QJsonObject json = QJsonDocument::fromJson(text->toUtf8()).object();
    Record record;
    record.at = QDateTime::fromString(json.value(QStringLiteral("at")).toString(), Qt::ISODateWithMs);
    // A record without a readable time is discarded whole, not returned with default fields.
    if (!record.at.isValid())
        return std::nullopt;
    record.day = json.value(QStringLiteral("day")).toString();
    record.ok = json.value(QStringLiteral("ok")).toBool();
    record.message = json.value(QStringLiteral("message")).toString();
    return record;
}

} // namespace marqen::backup
