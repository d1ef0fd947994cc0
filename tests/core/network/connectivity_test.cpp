#include "support/authtestbackend.h"

#include "core/network/connectivityservice.h"
#include "core/network/reachabilitychecker.h"
#include "core/base/waitfor.h"
#include "support/testsupport.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace marqen::test {
namespace {

using network::ConnectivityService;
using network::ReachabilityChecker;

std::unique_ptr<ConnectivityService> serviceFor(const QString &url)
{
    const QUrl probe = url.isEmpty() ? QUrl() : QUrl(url + QStringLiteral("/auth/v1/health"));
    // Probes every 100 ms so that the test sees changes quickly; the system's notifications are left out so that
    // only the stopped and started gateway decides.
    return std::make_unique<ConnectivityService>(
        std::make_unique<ReachabilityChecker>(probe, BackendEnv::instance().config().key.toUtf8(), 100, 2000), false);
}

TEST(ConnectivityTest, StoppingTheBackendGoesOfflineAndItsReturnEmitsOneReconnect)
{
    ExtraGateway gateway;
    auto service = serviceFor(gateway.url());
    QSignalSpy reconnects(service.get(), &ConnectivityService::reconnected);
    QSignalSpy answers(service.get(), &ConnectivityService::firstAnswer);
    EXPECT_FALSE(service->isOnline());
    EXPECT_FALSE(service->hasAnswered());

    run(service->start());
    EXPECT_TRUE(service->isOnline());
    EXPECT_TRUE(service->hasAnswered());
    EXPECT_EQ(answers.count(), 1);
    // The first answer is no reconnection.
    QTest::qWait(300);
    EXPECT_EQ(reconnects.count(), 0);

    gateway.stop();
    ASSERT_TRUE(waitUntil([&] { return !service->isOnline(); }, 10000));
    EXPECT_EQ(reconnects.count(), 0);

    gateway.start();
    ASSERT_TRUE(waitUntil([&] { return service->isOnline(); }, 10000));
    // Later probes that find it still online announce nothing more.
    QTest::qWait(500);
    EXPECT_EQ(reconnects.count(), 1);
    EXPECT_EQ(answers.count(), 1);
}

TEST(ConnectivityTest, FirstAnswerOfflineThenOnlineIsAReconnect)
{
    ExtraGateway gateway;
    gateway.stop();
    auto service = serviceFor(gateway.url());
    QSignalSpy reconnects(service.get(), &ConnectivityService::reconnected);
    run(service->start());
    EXPECT_FALSE(service->isOnline());
    // An offline answer is an answer all the same: the start-up work may now decide it has nothing to do.
    EXPECT_TRUE(service->hasAnswered());
    gateway.start();
    ASSERT_TRUE(waitUntil([&] { return service->isOnline(); }, 10000));
    EXPECT_EQ(reconnects.count(), 1);
}

TEST(ConnectivityTest, ClosedServiceAnnouncesNothing)
{
    ExtraGateway gateway;
    gateway.stop();
    auto service = serviceFor(gateway.url());
    QSignalSpy reconnects(service.get(), &ConnectivityService::reconnected);
    run(service->start());
    service->close();
    gateway.start();
    QTest::qWait(500);
    EXPECT_FALSE(service->isOnline());
    EXPECT_EQ(reconnects.count(), 0);
}

TEST(ConnectivityTest, WithoutBackendNothingIsOnline)
{
    auto service = serviceFor(QString());
    run(service->start());
    EXPECT_FALSE(service->isOnline());
}

} // namespace
} // namespace marqen::test
