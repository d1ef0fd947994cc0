// Parsing of backup files of either layout. Needs only Qt Core and nlohmann, so it can be fuzzed on its own; the
// photo conversion lives in backupimportplanimages.cpp.
#include "core/backup/backupimportplan.h"

#include "core/base/errors.h"
#include "core/base/jsonfields.h"
#include "core/base/strictjson.h"

#include <QByteArray>
#include <QUuid>

#include <utility>

namespace marqen::backup {

using Json = BackupImportPlan::Json;
using base::json::integerOf;
using base::json::member;
using base::json::sameText;

namespace {

const char *const kInvalidFile = "ملف النسخة غير صالح";
const char *const kOtherAccount = "هذه النسخة تخص حسابًا آخر";
const char *const kCurrentNote = "الاستيراد متاح لدفتر فارغ فقط، ولا يستبدل دفترًا قائمًا.";

// The JSON text a source is identified and archived by. Replacing broken UTF-8 keeps a document that did not come
// through the strict parser from throwing here; such text cannot occur in a parsed file.
std::string jsonText(const Json &value)
{
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace

BackupImportPlan::BackupImportPlan(Json source, ledger::LedgerDocument document, std::vector<QString> notes,
                                   bool legacy)
    : m_source(std::move(source)), m_document(std::move(document)), m_notes(std::move(notes)), m_legacy(legacy)
{
}

BackupImportPlan BackupImportPlan::parse(std::string_view text, const std::optional<QString> &account)
{
    return parse(parseStrictJson(text), account);
}

BackupImportPlan BackupImportPlan::parse(const Json &root, const std::optional<QString> &account)
{
    try {
        if (!root.is_object())
            throw FormatError(kInvalidFile);
        if (const Json *owner = member(root, "owner_id"); owner && !owner->is_null()) {
            if (!account || !sameText(owner, account->toStdString()))
                throw FormatError(kOtherAccount);
        }

        const Json *dataMember = member(root, "data");
        const Json &data = dataMember && dataMember->is_object() ? *dataMember : root;
        const std::optional<std::int64_t> legacyVersion = integerOf(member(data, "schemaVersion"));
        if (legacyVersion && *legacyVersion == 1) {
            LegacyConversion converted = convertLegacyBackup(root, data);
            BackupImportPlan plan(root,
                                  ledger::LedgerDocument::fromTables(std::move(converted.tables),
                                                                     std::move(converted.businessProfile)),
                                  std::move(converted.notes), true);
            plan.m_legacyImages = std::move(converted.images);
            return plan;
        }
        return BackupImportPlan(root, ledger::LedgerDocument::parse(root), {QString::fromUtf8(kCurrentNote)}, false);
    } catch (const nlohmann::json::exception &) {
        // Every expected shape is checked before use; a document that still trips the JSON library is not a
        // backup this program wrote.
        throw FormatError(kInvalidFile);
    }
}

std::string BackupImportPlan::sourceText() const
{
    return jsonText(m_source);
}

std::string BackupImportPlan::identity() const
{
    static const QUuid urlNamespace(QStringLiteral("6ba7b811-9dad-11d1-80b4-00c04fd430c8"));
    return QUuid::createUuidV5(urlNamespace, QByteArray::fromStdString(sourceText()))
        .toString(QUuid::WithoutBraces)
        .toStdString();
}

} // namespace marqen::backup
