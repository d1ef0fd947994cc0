#pragma once

#include "core/ledger/appdao.h"
#include "core/ledger/appdatabase.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace marqen::ledger {

// Holds the open ledger database of the current account and the data access over it. Each account has its own
// file in the data folder; the shared "marqen.db" holds what is entered while nobody is signed in.
class DatabaseService final : public QObject
{
    Q_OBJECT

public:
    explicit DatabaseService(QString dataDirectory, QObject *parent = nullptr);
    ~DatabaseService() override;

    // "marqen_" + the id without any character outside [a-zA-Z0-9_-] + ".db"; none for nobody signed in.
    [[nodiscard]] static std::optional<QString> fileNameFor(const std::optional<QString> &accountId);

    [[nodiscard]] QString dataDirectory() const { return m_dataDirectory; }
    [[nodiscard]] bool hasDatabase() const { return m_db != nullptr; }
    [[nodiscard]] const std::shared_ptr<AppDatabase> &db() const { return m_db; }
    // The data access over the current database; throws StateError before one is attached.
    [[nodiscard]] AppDao &dao() const;
    [[nodiscard]] const std::optional<QString> &currentAccount() const { return m_account; }

    void attach(std::shared_ptr<AppDatabase> database, std::optional<QString> accountId);
    // Opens the account's ledger (creating it), unless it is already the open one. A failure to open the new file
    // reaches the caller with the old database already closed.
    QCoro::Task<> switchAccount(std::optional<QString> accountId);
    // Called when the service leaves the registry.
    void close();

signals:
    // A different database is now open: holders of watched queries subscribe again.
    void databaseChanged();

private:
    QString m_dataDirectory;
    std::shared_ptr<AppDatabase> m_db;
    std::unique_ptr<AppDao> m_dao;
    std::optional<QString> m_account;
};

} // namespace marqen::ledger
