/*
 * Enforces a deadline on receiving each request head by tracking the server's connected sockets,
 * which it finds by scanning the process's open descriptors for sockets whose local port is the
 * listening port. accepted() rebuilds the tracked map, keyed by peer address and port, on each
 * accept. headReceived() and answered() pause and restart a connection's clock, using the same key
 * taken from the request. A background thread wakes every 250 ms and shuts down any connection
 * that is not in a handler and has waited longer than the limit. setPort must be given the bound
 * port before accepted() tracks anything.
 */
#include "connectionwatch.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdlib>

namespace marqen::backend {

namespace {

// The peer of a connected socket whose local end is the port.
bool describe(int fd, int localPort, ConnectionWatch::Socket &out)
{
    // Fails for descriptors that are not connected sockets, such as files, pipes or the listening
    // socket, so callers can try every descriptor blindly.
    sockaddr_storage peer{};
    sockaddr_storage local{};
    socklen_t peerLength = sizeof peer;
    socklen_t localLength = sizeof local;
    if (getsockname(fd, reinterpret_cast<sockaddr *>(&local), &localLength) != 0
        || getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &peerLength) != 0)
        return false;
    char host[INET6_ADDRSTRLEN] = {};
    // Both ends must be the same IP family; a mix, or a non-IP socket, is rejected.
    if (peer.ss_family == AF_INET && local.ss_family == AF_INET) {
        if (ntohs(reinterpret_cast<const sockaddr_in &>(local).sin_port) != localPort)
            return false;
        const auto &p = reinterpret_cast<const sockaddr_in &>(peer);
        inet_ntop(AF_INET, &p.sin_addr, host, sizeof host);
        out.peerPort = ntohs(p.sin_port);
    } else if (peer.ss_family == AF_INET6 && local.ss_family == AF_INET6) {
        if (ntohs(reinterpret_cast<const sockaddr_in6 &>(local).sin6_port) != localPort)
            return false;
        const auto &p = reinterpret_cast<const sockaddr_in6 &>(peer);
        inet_ntop(AF_INET6, &p.sin6_addr, host, sizeof host);
        out.peerPort = ntohs(p.sin6_port);
    } else {
        return false;
    }
    out.fd = fd;
    out.peerAddress = host;
    return true;
}

} // namespace

ConnectionWatch::ConnectionWatch(std::chrono::seconds headLimit) : m_headLimit(headLimit)
{
    m_sweeper = std::thread([this] { sweep(); });
}

ConnectionWatch::~ConnectionWatch()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_sweeper.join();
}

void ConnectionWatch::setPort(int port)
{
    std::lock_guard lock(m_mutex);
    m_port = port;
}

std::vector<ConnectionWatch::Socket> ConnectionWatch::socketsOn(int localPort)
{
    std::vector<Socket> found;
    DIR *fds = opendir("/proc/self/fd");
    if (!fds)
        return found;
    // Each entry name is a descriptor number; "." and ".." fail the strtol check and are skipped.
    while (const auto *entry = readdir(fds)) {
        char *end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        Socket socket;
        if (end != entry->d_name && *end == '\0' && describe(static_cast<int>(fd), localPort, socket))
            found.push_back(std::move(socket));
    }
    closedir(fds);
    return found;
}

void ConnectionWatch::shutDown(int localPort, const std::string &peerAddress, int peerPort, int how)
{
    // Only the first socket matching the peer is shut down; if nothing matches, nothing happens.
    for (const auto &socket : socketsOn(localPort))
        if (socket.peerPort == peerPort && socket.peerAddress == peerAddress) {
            shutdown(socket.fd, how);
            return;
        }
}

void ConnectionWatch::accepted()
{
    std::lock_guard lock(m_mutex);
    if (m_port <= 0)
        return;
    const auto now = std::chrono::steady_clock::now();
    // The map is rebuilt from scratch, so connections closed since the last scan drop out. An
    // entry keeps its start time and handler flag only when the same peer still has the same
    // descriptor; a new peer, or a reused descriptor, starts fresh at now.
    std::map<std::pair<std::string, int>, Watched> open;
    for (const auto &socket : socketsOn(m_port)) {
        const auto key = std::make_pair(socket.peerAddress, socket.peerPort);
        const auto known = m_connections.find(key);
        open[key] = known != m_connections.end() && known->second.fd == socket.fd ? known->second : Watched{socket.fd, now};
    }
    m_connections = std::move(open);
}

void ConnectionWatch::headReceived(const httplib::Request &request)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_connections.find({request.remote_addr, request.remote_port});
    if (found != m_connections.end())
        found->second.inHandler = true;
}

void ConnectionWatch::answered(const httplib::Request &request)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_connections.find({request.remote_addr, request.remote_port});
    if (found != m_connections.end()) {
        found->second.inHandler = false;
        // The keep-alive wait for the next head counts from this answer: with a 10 s limit and an
        // answer at t=3 s, the connection is cut off soon after t=13 s unless a new head arrives.
        found->second.since = std::chrono::steady_clock::now();
    }
}

void ConnectionWatch::sweep()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        // Wakes on the destructor's notify or after 250 ms, so a connection is cut off at most
        // about a quarter second past its deadline. The mutex is held during the scan, so the
        // hooks wait for it.
        m_wake.wait_for(lock, std::chrono::milliseconds(250));
        const auto now = std::chrono::steady_clock::now();
        for (auto it = m_connections.begin(); it != m_connections.end();) {
            if (it->second.inHandler || now - it->second.since < m_headLimit) {
                ++it;
                continue;
            }
            // The descriptor may have been closed and reused: only the same peer is cut off.
            Socket socket;
            if (describe(it->second.fd, m_port, socket) && socket.peerAddress == it->first.first
                && socket.peerPort == it->first.second)
                shutdown(it->second.fd, SHUT_RDWR);
            // Overdue entries are erased whether or not the shutdown happened.
            it = m_connections.erase(it);
        }
    }
}

} // namespace marqen::backend
