#pragma once

#include <QString>

#include <ostream>

// gtest prints a QString as its text, not as a list of two-byte objects. Every test file gets it through the
// precompiled header, so each prints a QString the same way.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
