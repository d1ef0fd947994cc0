#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>

namespace marqen::base {

// The one place where typed text becomes minor units (piastres) and minor units become display text.
class MoneyUtils
{
public:
    static constexpr std::int64_t kMaxSafeMinor = 9007199254740991; // 2^53 - 1
    static inline const QString kDefaultSymbol = QStringLiteral("ج.م");

    // Accepts Western, Arabic-Indic and extended Arabic-Indic digits and the Arabic separators.
    // Never throws: text that is not an amount gives none.
    [[nodiscard]] static std::optional<std::int64_t> parseToMinor(const QString &text);
    [[nodiscard]] static QString formatMinor(std::int64_t amountMinor, const QString &symbol = kDefaultSymbol);
    [[nodiscard]] static QString formatMinorNoSymbol(std::int64_t amountMinor);
    [[nodiscard]] static QString addThousands(std::uint64_t n);
};

// MoneyUtils for QML: amounts cross as qint64, an unparsable text as undefined.
class MoneyFormatter : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    Q_INVOKABLE QVariant parseToMinor(const QString &text) const;
    Q_INVOKABLE QString formatMinor(qint64 amountMinor) const;
    Q_INVOKABLE QString formatMinorWithSymbol(qint64 amountMinor, const QString &symbol) const;
    Q_INVOKABLE QString formatMinorNoSymbol(qint64 amountMinor) const;
};

} // namespace marqen::base
