#pragma once

#include "core/backend/securestore.h"

#include <QString>

namespace marqen::backend {

// For the command line on a machine with no keyring (a server, a script): the values live in one file that only
// its owner may read or write, as other command-line tools keep their sessions. The last value removed removes
// the file. The program itself never uses it.
class FileSecureStore final : public SecureStore
{
public:
    explicit FileSecureStore(QString path);

    [[nodiscard]] const QString &path() const { return m_path; }

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;
    [[nodiscard]] bool isPersistent() const override { return true; }

private:
    QString m_path;
};

} // namespace marqen::backend
