#pragma once

#include <QString>

#include <vector>

namespace marqen::app::screens {

// One customer as a chooser lists it; a customer without phone has an empty phone.
struct CustomerEntry
{
    QString id;
    QString name;
    QString phone;
};

// How the customer chooser matches what is typed: digits typed in Arabic-Indic or Latin form, any letter case, and
// phone numbers written with or without spaces, hyphens or parentheses all find the same customer.
class CustomerMatcher
{
public:
    static constexpr int kSuggestionLimit = 30;

    // Arabic-Indic digits as Latin ones, lower case, without white space, hyphens and parentheses.
    [[nodiscard]] static QString normalise(const QString &text);
    // Positions in `entries` of the first `limit` customers whose normalised name or phone contains the normalised
    // `text`, in list order; every customer matches an empty text.
    [[nodiscard]] static std::vector<int> matches(const std::vector<CustomerEntry> &entries, const QString &text,
                                                  int limit = kSuggestionLimit);
};

} // namespace marqen::app::screens
