#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace marqen::backend {

// Cuts off connections that take longer than a deadline to send a request head. The server library
// times out each read but not a whole request, and it does not hand out its sockets: they are found
// under /proc/self/fd by their local port, and followed by their peer's address and port.
class ConnectionWatch
{
public:
    struct Socket
    {
        int fd = -1;
        std::string peerAddress;
        int peerPort = -1;
    };

    ConnectionWatch(std::chrono::seconds headLimit);
    ~ConnectionWatch();

    void setPort(int port);
    // A connection was accepted (called by the accepting thread).
    void accepted();
    // The request head has arrived; the handler runs (its body has a deadline of its own).
    void headReceived(const httplib::Request &request);
    // The answer is out; the connection may wait for its next request.
    void answered(const httplib::Request &request);

    // The connected sockets whose local end is the port.
    [[nodiscard]] static std::vector<Socket> socketsOn(int localPort);
    // Shuts down the given directions of the socket of that peer on the port, if it is still open.
    static void shutDown(int localPort, const std::string &peerAddress, int peerPort, int how);

private:
    struct Watched
    {
        int fd = -1;
        std::chrono::steady_clock::time_point since;
        bool inHandler = false;
    };

    void sweep();

    std::chrono::seconds m_headLimit;
    int m_port = 0;
    std::map<std::pair<std::string, int>, Watched> m_connections;
    bool m_stopping = false;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_sweeper;
};

} // namespace marqen::backend
