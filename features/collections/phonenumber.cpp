#include "features/collections/phonenumber.h"

namespace marqen::collections {

namespace {

// Egyptian mobile numbers: 1, a network digit (0, 1, 2 or 5), then eight digits.
bool isEgyptianMobile(QStringView national)
{
    return national.size() == 10 && national[0] == u'1'
        && (national[1] == u'0' || national[1] == u'1' || national[1] == u'2' || national[1] == u'5');
}

bool isSeparator(char16_t c)
{
    switch (c) {
    case u' ':
    case u'-':
    case u'.':
    case u'(':
    case u')':
    case u'/':
    case u'\t':
    case u'\u00A0': // no-break space
    case u'\u200E': // left-to-right mark
    case u'\u200F': // right-to-left mark
    case u'\u061C': // Arabic letter mark
    case u'\u2066':
    case u'\u2067':
    case u'\u2068':
    case u'\u2069':
    case u'\u202A':
    case u'\u202B':
    case u'\u202C':
    case u'\u202D':
    case u'\u202E':
        return true;
    default:
        return false;
    }
}

PhoneNumber fail(PhoneNumber::Problem problem)
{
    return {QString(), problem};
}

PhoneNumber ok(QString number)
{
    return {std::move(number), PhoneNumber::Problem::None};
}

// An international number's digits after its country code: Egypt's must be a mobile, others 8 to 15 digits in all.
PhoneNumber fromInternational(const QString &digits)
{
    if (digits.startsWith(u"20")) {
        QStringView national = QStringView(digits).mid(2);
        if (national.size() == 11 && national[0] == u'0') // "+20 010…": the local 0 written after the code
            national = national.mid(1);
        if (isEgyptianMobile(national))
            return ok(QStringLiteral("20") + national.toString());
        return fail(national.size() < 9 || national.size() > 11 ? PhoneNumber::Problem::WrongLength
                                                                 : PhoneNumber::Problem::NotMobile);
    }
    if (digits.startsWith(u'0'))
        return fail(PhoneNumber::Problem::WrongLength); // "+0…" or "000…" names no country
    if (digits.size() < 8 || digits.size() > 15)
        return fail(PhoneNumber::Problem::WrongLength);
    return ok(digits);
}

} // namespace

PhoneNumber PhoneNumber::normalize(const QString &typed)
{
    QString digits;
    bool plus = false;
    for (const QChar ch : typed) {
        const char16_t c = ch.unicode();
        if (c >= u'0' && c <= u'9')
            digits.append(ch);
        else if (c >= u'\u0660' && c <= u'\u0669')
            digits.append(QChar(u'0' + (c - u'\u0660')));
        else if (c >= u'\u06F0' && c <= u'\u06F9')
            digits.append(QChar(u'0' + (c - u'\u06F0')));
        else if (c == u'+' && digits.isEmpty() && !plus)
            plus = true;
        else if (!isSeparator(c))
            return fail(Problem::NotDigits);
    }
    if (digits.isEmpty())
        return fail(plus ? Problem::WrongLength : Problem::Missing);
    if (plus)
        return fromInternational(digits);
    if (digits.startsWith(u"00"))
        return fromInternational(digits.mid(2));
    // Written locally: an Egyptian number, with or without its leading 0.
    if (digits.size() == 11 && digits.startsWith(u'0')) {
        if (isEgyptianMobile(QStringView(digits).mid(1)))
            return ok(QStringLiteral("20") + digits.mid(1));
        return fail(Problem::NotMobile);
    }
    if (isEgyptianMobile(digits))
        return ok(QStringLiteral("20") + digits);
    // Already international without "+": 20 and a mobile number.
    if (digits.size() == 12 && digits.startsWith(u"20") && isEgyptianMobile(QStringView(digits).mid(2)))
        return ok(digits);
    if (digits.startsWith(u"01"))
        return fail(Problem::WrongLength); // a mobile number with a digit too many or too few
    if (digits.startsWith(u'0') && digits.size() >= 9 && digits.size() <= 10)
        return fail(Problem::NotMobile); // a landline with its area code
    return fail(Problem::WrongLength);
}

} // namespace marqen::collections
