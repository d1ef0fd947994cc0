// The backend stand-in's request handling under libFuzzer: each input is one raw request (head and body) sent over
// loopback to a gateway running in this process, which parses the head, checks the key, routes, reads query
// filters, JSON bodies and auth forms, and answers. No database answers it: every request is handled up to the
// point where it would need one (a refused connection, then the gateway's own error answer). A crash, a hang past
// libFuzzer's time-out or a sanitizer report is a finding.
#include "gateway.h"
#include "gatewayconfig.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {

using marqen::backend::Gateway;
using marqen::backend::GatewayConfig;

int startGateway()
{
    GatewayConfig config;
    config.host = "127.0.0.1";
    config.port = 0;
    // Nothing listens on port 1: each database connection is refused at once.
    config.databaseUrl = "postgresql://fuzz@127.0.0.1:1/none?connect_timeout=1";
    config.authDatabaseUrl = config.databaseUrl;
    config.jwtSecret = std::string(48, 's');
    config.publishableKey = "fuzz-publishable-key";
    config.threads = 4;
    config.connections = 2;
    config.queueLimit = 16;
    config.readTimeout = 1;
    config.requestTimeout = 2;
    config.passwordHashes = 1;
    // The limits would soon answer every sign-in with 429 and hide the paths behind them.
    config.requestsPerClient = 1 << 30;
    config.signInsPerAddress = 1 << 30;
    static std::unique_ptr<Gateway> gateway = std::make_unique<Gateway>(config);
    const int port = gateway->bind();
    if (port <= 0)
        std::abort();
    std::thread([] { gateway->serve(); }).detach();
    return port;
}

int gatewayPort()
{
    static const int port = startGateway();
    return port;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const int port = gatewayPort();
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval wait{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0) {
        std::size_t sent = 0;
        while (sent < size) {
            const ssize_t n = ::send(fd, data + sent, size - sent, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += static_cast<std::size_t>(n);
        }
        // The end of the request: the gateway answers, then sees the connection end.
        ::shutdown(fd, SHUT_WR);
        char answer[4096];
        while (::recv(fd, answer, sizeof answer, 0) > 0) {
        }
    }
    ::close(fd);
    return 0;
}
