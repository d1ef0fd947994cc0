// The real window killed at random moments while it saves invoices and payments through their forms, syncs, or
// imports a backup through the settings screen. After every kill the ledger is whole: SQLite's check and the
// ledger's own rules pass, every invoice has its terms and its charge, and a payment whose save was pressed and
// is sent again with its key is recorded exactly once. MARQEN_WINDOW_KILLS sets the number of kills (a few by
// default; scripts/kill-window-soak runs hundreds).
#include "core/backup/backupservice.h"
#include "core/ledger/appdao.h"
#include "core/ledger/databaseservice.h"
#include "core/ledger/ledgercheck.h"
#include "core/ledger/ledgeropener.h"
#include "support/authfixture.h"
#include "support/authtestbackend.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

#include <csignal>

namespace marqen::test {
namespace {

int killsWanted(int byDefault)
{
    bool ok = false;
    const int wanted = qEnvironmentVariableIntValue("MARQEN_WINDOW_KILLS", &ok);
    return ok && wanted > 0 ? wanted : byDefault;
}

// Starts the window child and kills it once it has been saving for a random while. False when it never got ready.
bool killOnce(const QStringList &arguments, QRandomGenerator &random, QString *log)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--killed-window-child")} + arguments);
    if (!child.waitForStarted(10000))
        return false;
    // What the child printed so far: "ready" may arrive in two reads.
    QByteArray out;
    const bool ready = waitUntil([&] {
        out += child.readAllStandardOutput();
        return out.contains("ready") || child.state() == QProcess::NotRunning;
    }, 60000) && child.state() == QProcess::Running;
    if (ready)
        settle(200 + int(random.bounded(2300)));
    // Only a running child: the id of one that has ended is 0, and kill(0) would end this whole process group.
    if (const qint64 pid = child.processId(); child.state() != QProcess::NotRunning && pid > 0)
        ::kill(static_cast<pid_t>(pid), SIGKILL);
    child.waitForFinished(10000);
    *log = QString::fromUtf8(child.readAllStandardError()).right(2000);
    return ready;
}

struct JournalPayment
{
    QString key;
    QString customer;
    std::int64_t amountMinor = 0;
};

std::vector<JournalPayment> journalPayments(const QString &path)
{
    std::vector<JournalPayment> payments;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return payments;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QStringList parts = QString::fromUtf8(line).split(QLatin1Char(' '));
        if (parts.size() == 4 && parts[0] == u"payment")
            payments.push_back({parts[1], parts[2], parts[3].toLongLong() * 100});
    }
    return payments;
}

// Whole after a kill: SQLite's check, the ledger's rules, every invoice with its terms row and, when the window made
// them (an import brings rows the whole-ledger sync carries, with no outbox rows), its outbox row.
void expectWhole(const QString &ledger, const QString &when, bool invoicesMadeHere = true)
{
    SQLite::Database c(ledger.toStdString(), SQLite::OPEN_READWRITE);
    const auto faults = ledger::LedgerCheck::run(c);
    for (const auto &fault : faults)
        ADD_FAILURE() << when.toStdString() << ": " << fault.rule.toStdString() << " " << fault.record.toStdString()
                      << ": " << fault.text.toStdString();
    EXPECT_EQ(c.execAndGet("SELECT COUNT(*) FROM invoices i WHERE NOT EXISTS "
                           "(SELECT 1 FROM invoice_terms t WHERE t.invoice_id = i.id)")
                  .getInt64(),
              0)
        << when.toStdString() << ": an invoice without its terms";
    if (!invoicesMadeHere)
        return;
    EXPECT_EQ(c.execAndGet("SELECT COUNT(*) FROM invoices i WHERE NOT EXISTS (SELECT 1 FROM sync_outbox o "
                           "WHERE o.entity_type = 'invoice' AND o.entity_id = i.id)")
                  .getInt64(),
              0)
        << when.toStdString() << ": an invoice without its outbox row";
}

TEST(KilledWindow, EveryKillLeavesAWholeLedgerAndARetriedPaymentCountsOnce)
{
    const backend::BackendConfig backend = BackendEnv::instance().config();
    QTemporaryDir dir;
    const QString email = uniqueEmail(QStringLiteral("killed"));
    QString ledgerPath;
    QString user;
    {
        AppInstance account(dir.path(), backend);
        user = account.signUpNew(email);
        ledgerPath = account.registry().get<ledger::DatabaseService>().db()->path();
    }
    const QString journal = dir.filePath(QStringLiteral("journal.txt"));
    QRandomGenerator random(20261217);
    const int kills = killsWanted(3);
    int ran = 0;
    for (int kill = 0; kill < kills; ++kill) {
        QString log;
        const QStringList arguments = {dir.path(), journal, QString::number(random.generate()), email,
                                       QStringLiteral("secret-pass"), backend.url, backend.key,
                                       QStringLiteral("ledger")};
        ASSERT_TRUE(killOnce(arguments, random, &log)) << "the window never got ready: " << log.toStdString();
        ++ran;
        expectWhole(ledgerPath, QStringLiteral("after kill %1").arg(kill + 1));
        if (HasFailure())
            break;
    }

    // Every payment whose save was pressed is sent again with its key, as the form would after the kill.
    const auto payments = journalPayments(journal);
    {
        ledger::DatabaseService database(dir.path());
        // A damaged ledger here is a finding, not something to keep aside.
        ledger::LedgerOpener::setKeepDamagedAside(false);
        run(database.switchAccount(user));
        ledger::LedgerOpener::setKeepDamagedAside(true);
        for (const auto &payment : payments)
            run(database.dao().addPayment(payment.amountMinor, payment.customer, payment.key, std::nullopt,
                                          QDateTime::currentDateTime()));
        database.close();
    }
    SQLite::Database c(ledgerPath.toStdString(), SQLite::OPEN_READONLY);
    for (const auto &payment : payments) {
        SQLite::Statement count(c, "SELECT COUNT(*), MIN(amount_minor) FROM payments WHERE idempotency_key = ?");
        count.bind(1, payment.key.toStdString());
        ASSERT_TRUE(count.executeStep());
        EXPECT_EQ(count.getColumn(0).getInt64(), 1) << payment.key.toStdString();
    }
    expectWhole(ledgerPath, QStringLiteral("after the retries"));
    std::printf("[ killed ] %d kills of the window, %zu payments retried\n", ran, payments.size());
}

TEST(KilledWindow, AnImportKilledMidwayIsAllOrNothingAndCanBeRunAgain)
{
    const backend::BackendConfig backend = BackendEnv::instance().config();
    QTemporaryDir dir;
    const QString email = uniqueEmail(QStringLiteral("killedimport"));
    QString ledgerPath;
    QString user;
    {
        AppInstance account(dir.path(), backend);
        user = account.signUpNew(email);
        ledgerPath = account.registry().get<ledger::DatabaseService>().db()->path();
    }
    // A backup of 300 customers, each with an invoice, made in another folder for this account.
    const QString backupFile = dir.filePath(QStringLiteral("backup.json"));
    {
        QTemporaryDir source;
        ledger::DatabaseService database(source.path());
        run(database.switchAccount(std::nullopt));
        for (int i = 0; i < 300; ++i) {
            const QString customer = run(database.dao().createCustomer(QStringLiteral("ع%1").arg(i), std::nullopt,
                                                                       QString(100, QLatin1Char('n'))));
            ledger::NewInvoice invoice;
            invoice.customerId = customer;
            invoice.totalMinor = 1000 + i;
            invoice.invoiceDate = QDateTime::currentDateTime();
            invoice.firstDueDate = invoice.invoiceDate.addMonths(1);
            invoice.method = QStringLiteral("cash");
            invoice.upfrontMinor = invoice.totalMinor; // a cash sale is paid in full
            invoice.manualAmount = true;
            run(database.dao().createInvoiceWithTerms(invoice));
        }
        QFile out(backupFile);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(backup::BackupService::backupFileBytes(run(database.dao().exportLocalSnapshot()), user, {}));
        database.close();
    }
    QRandomGenerator random(17122026);
    const QString journal = dir.filePath(QStringLiteral("journal.txt"));
    const int kills = std::max(1, killsWanted(2) / 4);
    for (int kill = 0; kill < kills; ++kill) {
        QString log;
        const QStringList arguments = {dir.path(), journal, QString::number(random.generate()), email,
                                       QStringLiteral("secret-pass"), backend.url, backend.key,
                                       QStringLiteral("import"), backupFile};
        ASSERT_TRUE(killOnce(arguments, random, &log)) << log.toStdString();
        expectWhole(ledgerPath, QStringLiteral("after import kill %1").arg(kill + 1), false);
        SQLite::Database c(ledgerPath.toStdString(), SQLite::OPEN_READONLY);
        const auto customers = c.execAndGet("SELECT COUNT(*) FROM customers").getInt64();
        const auto archives = c.execAndGet("SELECT COUNT(*) FROM import_archives").getInt64();
        EXPECT_TRUE((customers == 0 && archives == 0) || (customers == 300 && archives == 1))
            << customers << " customers, " << archives << " archive rows";
    }
}

} // namespace
} // namespace marqen::test
