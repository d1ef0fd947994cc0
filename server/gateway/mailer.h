#pragma once

#include <string>

namespace marqen::backend {

// Stands in for the mail service: drops each mail as a JSON file into a directory, where tests and
// developers pick up the links. Without a directory, mails are not delivered.
class Mailer
{
public:
    explicit Mailer(std::string directory);

    void send(const std::string &to, const std::string &type, const std::string &tokenHash,
              const std::string &link) const;

private:
    std::string m_directory;
};

} // namespace marqen::backend
