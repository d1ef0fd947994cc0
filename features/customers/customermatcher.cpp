/*
 * Normalises text for searching by turning Arabic-Indic digits into ASCII, dropping whitespace,
 * hyphens and parentheses, and lower-casing. matches() returns the positions of the entries whose
 * normalised name or phone contains the normalised query.
 */
#include "features/customers/customermatcher.h"

namespace marqen::app::screens {

QString CustomerMatcher::normalise(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // For example, "٠٥٥ 12-3" becomes "055123".
        if (u >= u'\u0660' && u <= u'\u0669') {
            out.append(QChar(u'0' + (u - u'\u0660')));
            continue;
        }
        if (c.isSpace() || u == u'-' || u == u'(' || u == u')')
            continue;
        out.append(c);
    }
    return out.toLower();
}

std::vector<int> CustomerMatcher::matches(const std::vector<CustomerEntry> &entries, const QString &text, int limit)
{
    const QString query = normalise(text);
    std::vector<int> found;
    // The scan stops at the limit, and a limit of zero or less finds nothing. An empty query
    // matches every entry up to the limit.
    for (int i = 0; i < static_cast<int>(entries.size()) && static_cast<int>(found.size()) < limit; ++i) {
        const CustomerEntry &entry = entries[static_cast<std::size_t>(i)];
        if (query.isEmpty() || normalise(entry.name).contains(query) || normalise(entry.phone).contains(query))
            found.push_back(i);
    }
    return found;
}

} // namespace marqen::app::screens
