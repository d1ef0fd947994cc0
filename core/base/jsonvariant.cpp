/*
 * Converts between Qt variants and ordered JSON in both directions, recursing through maps and
 * lists. Numbers keep their signed, unsigned or floating kind. Objects pass through QVariantMap,
 * whose keys stay sorted, so members come out in key order rather than insertion order.
 */
#include "core/base/jsonvariant.h"

#include <QString>
#include <QVariantList>

namespace marqen {

using nlohmann::ordered_json;

ordered_json jsonFromVariant(const QVariant &value)
{
    // An empty QVariant() becomes JSON null, which variantFromJson turns back into a variant
    // holding nullptr, not an invalid one.
    if (!value.isValid() || value.isNull())
        return nullptr;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
        // Every signed width widens to 64 bits, so a round trip returns qlonglong rather than the
        // original Int or Short.
        return static_cast<std::int64_t>(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::ULong:
        return static_cast<std::uint64_t>(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QVariantMap: {
        ordered_json out = ordered_json::object();
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            out[it.key().toStdString()] = jsonFromVariant(it.value());
        return out;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        ordered_json out = ordered_json::array();
        for (const QVariant &item : value.toList())
            out.push_back(jsonFromVariant(item));
        return out;
    }
    default:
        // Any other type, QString included, is stored as the text QVariant::toString() gives for
        // it.
        return value.toString().toStdString();
    }
}

QVariant variantFromJson(const ordered_json &value)
{
    switch (value.type()) {
    case ordered_json::value_t::boolean:
        return value.get<bool>();
    case ordered_json::value_t::number_integer:
        return QVariant::fromValue<qlonglong>(value.get<std::int64_t>());
    case ordered_json::value_t::number_unsigned:
        return QVariant::fromValue<qulonglong>(value.get<std::uint64_t>());
    case ordered_json::value_t::number_float:
        return value.get<double>();
    case ordered_json::value_t::string:
        return QString::fromStdString(value.get_ref<const std::string &>());
    case ordered_json::value_t::object:
        return variantMapFromJson(value);
    case ordered_json::value_t::array: {
        QVariantList out;
        for (const ordered_json &item : value)
            out.push_back(variantFromJson(item));
        return out;
    }
    default:
        // JSON null, and any kind not listed above, becomes a QVariant holding nullptr.
        return QVariant::fromValue(nullptr);
    }
}

QVariantMap variantMapFromJson(const ordered_json &object)
{
    QVariantMap out;
    // An array or scalar yields an empty map rather than failing.
    if (!object.is_object())
        return out;
    for (auto it = object.begin(); it != object.end(); ++it)
        out.insert(QString::fromStdString(it.key()), variantFromJson(it.value()));
    return out;
}

} // namespace marqen
