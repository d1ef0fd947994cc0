#pragma once

#include <QString>

namespace marqen::collections {

// A customer's phone in the international form a chat link takes (country code and number, digits only), or
// why it cannot be: a reminder is never sent to a number that was guessed.
struct PhoneNumber
{
    enum class Problem {
        None,
        Missing, // nothing but separators
        NotDigits, // a letter or a sign that is no separator
        NotMobile, // an Egyptian number that is no mobile number (a landline, a short code)
        WrongLength, // too short or too long for any number
    };

    QString international; // "201001234567"; empty unless problem is None
    Problem problem = Problem::Missing;

    [[nodiscard]] bool valid() const { return problem == Problem::None; }

    // Reads a phone as people type it: Western, Arabic-Indic or Persian digits, spaces, dashes, dots, brackets,
    // slashes and direction marks between them, "+" or "00" before a country code. Egyptian mobile numbers written
    // locally (01xxxxxxxxx, or without the 0) take the country code 20; "+20 01…" loses the extra 0.
    [[nodiscard]] static PhoneNumber normalize(const QString &typed);
};

} // namespace marqen::collections
