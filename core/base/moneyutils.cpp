/*
 * Turns typed amount text into signed minor units, turns minor units back into display text, and
 * exposes both directions to QML through MoneyFormatter. Parsing first maps Arabic digits and
 * separators to ASCII, then matches one strict pattern and rebuilds the value from the captured
 * sign, whole part and fraction. Formatting works on the unsigned magnitude, groups the whole part
 * with addThousands, and marks a negative amount either with brackets or with a leading minus.
 * MoneyFormatter holds no state and forwards every call to MoneyUtils.
 */
#include "core/base/moneyutils.h"

#include <QRegularExpression>

namespace marqen::base {

namespace {

// Maps both Arabic-Indic digit ranges one for one to '0'–'9', and the Arabic decimal and thousands
// separators to '.' and ','. Every other character passes through unchanged, so the output is
// exactly as long as the input.
QString normalizeDigits(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u >= 0x0660 && u <= 0x0669)
            out.append(QChar(u'0' + (u - 0x0660)));
        else if (u >= 0x06F0 && u <= 0x06F9)
            out.append(QChar(u'0' + (u - 0x06F0)));
        else if (u == 0x066B)
            out.append(QLatin1Char('.'));
        else if (u == 0x066C)
            out.append(QLatin1Char(','));
        else
            out.append(ch);
    }
    return out;
}

} // namespace

std::optional<std::int64_t> MoneyUtils::parseToMinor(const QString &text)
{
    // Surrounding spaces are trimmed before the 32-character check, so they never count toward it.
    const QString normalized = normalizeDigits(text.trimmed());
    if (normalized.size() > 32)
        return std::nullopt;

    // Captures an optional sign, then either a plain digit run or correctly grouped thousands
    // ("1,234,567" matches, "12,34" does not), then up to two fraction digits after an optional
    // '.'. "12." matches with an empty fraction, while "12.345" and ".5" do not match.
    static const QRegularExpression pattern(
        QStringLiteral("^([+-]?)([0-9]+|[0-9]{1,3}(?:,[0-9]{3})+)(?:\\.([0-9]{0,2}))?$"));
    const QRegularExpressionMatch match = pattern.match(normalized);
    if (!match.hasMatch())
        return std::nullopt;

    // At most 32 characters, so the magnitude is checked digit by digit before it could overflow.
    std::uint64_t whole = 0;
    for (QChar ch : match.captured(2)) {
        if (ch == QLatin1Char(','))
            continue;
        whole = whole * 10 + static_cast<std::uint64_t>(ch.unicode() - u'0');
        // The loop stops as soon as the value passes kMaxSafeMinor / 100 + 1, so whole * 10 can
        // never wrap. The exact limit, which includes the fraction, is checked after the loop.
        if (whole > static_cast<std::uint64_t>(kMaxSafeMinor / 100 + 1))
            return std::nullopt;
    }
    // The fraction is padded on the right: "12.5" gives 50 minor and 1250 in total, and "12."
    // gives 1200.
    QString fraction = match.captured(3);
    while (fraction.size() < 2)
        fraction.append(QLatin1Char('0'));
    const std::uint64_t minor = static_cast<std::uint64_t>(fraction.toInt());

    const std::uint64_t magnitude = whole * 100 + minor;
    if (magnitude > static_cast<std::uint64_t>(kMaxSafeMinor))
        return std::nullopt;
    const auto value = static_cast<std::int64_t>(magnitude);
    // A "+" or missing sign gives a positive value. "-0" and "-0.00" give 0.
    return match.captured(1) == QLatin1String("-") ? -value : value;
}

QString MoneyUtils::addThousands(std::uint64_t n)
{
    const QString digits = QString::number(n);
    QString out;
    out.reserve(digits.size() + digits.size() / 3);
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A comma goes before each digit whose count of remaining digits is a multiple of three.
        // For "1234567" that happens at indexes 1 and 4, which gives "1,234,567".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out.append(QLatin1Char(','));
        out.append(digits[i]);
    }
    return out;
}

static QString plainText(std::int64_t amountMinor)
{
    // The magnitude of INT64_MIN does not fit in int64; unsigned arithmetic keeps it exact.
    const std::uint64_t m = amountMinor < 0 ? 0 - static_cast<std::uint64_t>(amountMinor)
                                            : static_cast<std::uint64_t>(amountMinor);
    // Example: -123456 has the magnitude 123456, which gives "1,234" + "." + "56".
    return MoneyUtils::addThousands(m / 100) + QLatin1Char('.')
        + QStringLiteral("%1").arg(static_cast<unsigned>(m % 100), 2, 10, QLatin1Char('0'));
}

QString MoneyUtils::formatMinor(std::int64_t amountMinor, const QString &symbol)
{
    const QString text = plainText(amountMinor) + QLatin1Char(' ') + symbol;
    // A negative amount is bracketed with its symbol inside: -150 with the symbol S gives "(1.50
    // S)".
    return amountMinor < 0 ? QLatin1Char('(') + text + QLatin1Char(')') : text;
}

QString MoneyUtils::formatMinorNoSymbol(std::int64_t amountMinor)
{
    const QString text = plainText(amountMinor);
    // -150 gives "-1.50", and 0 gives "0.00".
    return amountMinor < 0 ? QLatin1Char('-') + text : text;
}

QVariant MoneyFormatter::parseToMinor(const QString &text) const
{
    const auto parsed = MoneyUtils::parseToMinor(text);
    // An invalid QVariant reaches QML as undefined.
    return parsed ? QVariant::fromValue<qint64>(*parsed) : QVariant();
}

QString MoneyFormatter::formatMinor(qint64 amountMinor) const
{
    return MoneyUtils::formatMinor(amountMinor);
}

QString MoneyFormatter::formatMinorWithSymbol(qint64 amountMinor, const QString &symbol) const
{
    return MoneyUtils::formatMinor(amountMinor, symbol);
}

QString MoneyFormatter::formatMinorNoSymbol(qint64 amountMinor) const
{
    return MoneyUtils::formatMinorNoSymbol(amountMinor);
}

} // namespace marqen::base
