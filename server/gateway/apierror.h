#pragma once

#include <stdexcept>
#include <string>

namespace marqen::backend {

// A refusal that a handler answers with its own status and error code.
class ApiError : public std::runtime_error
{
public:
    ApiError(int status, std::string code, const std::string &message)
        : std::runtime_error(message), m_status(status), m_code(std::move(code))
    {
    }

    [[nodiscard]] int status() const { return m_status; }
    [[nodiscard]] const std::string &code() const { return m_code; }

private:
    int m_status;
    std::string m_code;
};

} // namespace marqen::backend
