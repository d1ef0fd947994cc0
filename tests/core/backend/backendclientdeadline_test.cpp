// A backend call's time-out is a deadline for the whole call: an answer that trickles in (so that the transfer is
// never idle long enough for an idle time-out) still fails when the time is up.
#include "core/backend/backendclient.h"
#include "core/backend/backenderror.h"
#include "core/backend/memorysecurestore.h"
#include "support/testsupport.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <ostream>

#include <functional>

namespace marqen::test {
namespace {

using backend::BackendClient;
using backend::BackendError;

// A loopback HTTP server that answers one byte a second: either the whole answer, or the head at once and then
// the body.
class TricklingServer : public QObject
{
public:
    explicit TricklingServer(bool headAtOnce) : m_headAtOnce(headAtOnce)
    {
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }

    [[nodiscard]] QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    int bytesSent = 0;
    int disconnectedWhileSending = 0;

private:
    void serve(QTcpSocket *socket)
    {
        const QByteArray body(200, 'x');
        QByteArray answer = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                            + QByteArray::number(body.size()) + "\r\n\r\n";
        const qsizetype headSize = answer.size();
        answer += body;
        auto *timer = new QTimer(socket);
        auto position = std::make_shared<qsizetype>(0);
        connect(socket, &QTcpSocket::readyRead, socket, [socket, timer, answer, headSize, position, this] {
            socket->readAll();
            if (timer->isActive())
                return;
            if (m_headAtOnce) {
                socket->write(answer.left(headSize));
                *position = headSize;
            }
            timer->start(1000);
        });
        connect(timer, &QTimer::timeout, socket, [socket, answer, position, this] {
            if (*position >= answer.size())
                return;
            socket->write(answer.mid(*position, 1));
            ++*position;
            ++bytesSent;
        });
        connect(socket, &QTcpSocket::disconnected, socket, [socket, answer, position, this] {
            if (*position < answer.size())
                ++disconnectedWhileSending;
            socket->deleteLater();
        });
    }

    QTcpServer m_server;
    bool m_headAtOnce;
};

struct DeadlineCase
{
    const char *name;
    bool headAtOnce;
    std::function<QCoro::Task<nlohmann::ordered_json>(BackendClient &, int)> call;
};

void PrintTo(const DeadlineCase &c, std::ostream *os)
{
    *os << c.name;
}

class BackendClientDeadlineTest : public ::testing::TestWithParam<DeadlineCase>
{
};

TEST_P(BackendClientDeadlineTest, ATricklingAnswerFailsAtTheDeadline)
{
    TricklingServer server(GetParam().headAtOnce);
    BackendClient client({server.url(), QStringLiteral("sb_publishable_test")},
                         std::make_shared<backend::MemorySecureStore>());
    try {
        run(GetParam().call(client, 2500), 20000);
        ADD_FAILURE() << "the call completed";
    } catch (const BackendError &e) {
        EXPECT_EQ(e.code(), QStringLiteral("timeout")) << e.what();
        EXPECT_TRUE(e.isNetworkFailure());
    }
    // Bytes were still arriving when the call gave up, and it hung up on them.
    EXPECT_GE(server.bytesSent, 1);
    ASSERT_TRUE(waitUntil([&] { return server.disconnectedWhileSending == 1; }, 5000));
}

INSTANTIATE_TEST_SUITE_P(
    Calls, BackendClientDeadlineTest,
    ::testing::Values(
        DeadlineCase{"TableReadWhoseHeadTrickles", false,
                     [](BackendClient &client, int deadlineMs) {
                         return client.select(QStringLiteral("marqen_v2_cloud"), QStringLiteral("revision"), {},
                                              BackendClient::Rows::Array, deadlineMs);
                     }},
        DeadlineCase{"TableReadWhoseBodyTrickles", true,
                     [](BackendClient &client, int deadlineMs) {
                         return client.select(QStringLiteral("marqen_v2_cloud"), QStringLiteral("revision"), {},
                                              BackendClient::Rows::Array, deadlineMs);
                     }},
        DeadlineCase{"CommitWhoseBodyTrickles", true,
                     [](BackendClient &client, int deadlineMs) {
                         return client.rpc(QStringLiteral("marqen_v2_commit"), {{"payload", {}}}, deadlineMs);
                     }}),
    [](const ::testing::TestParamInfo<DeadlineCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace marqen::test
