#pragma once

#include <stdexcept>
#include <string>

#include <QString>

namespace marqen {

// Errors of the data layer carry the system's own message text; codes travel inside the text.
class ArgumentError : public std::invalid_argument
{
public:
    using std::invalid_argument::invalid_argument;
    explicit ArgumentError(const QString &message) : std::invalid_argument(message.toStdString()) {}
};

class StateError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
    explicit StateError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// A file or document that is not what it claims to be (a backup, a snapshot); the message is shown as it is.
class FormatError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
    explicit FormatError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

[[nodiscard]] inline QString errorText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

} // namespace marqen
