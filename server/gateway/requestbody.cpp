#include "requestbody.h"

#include "gatewayconfig.h"

#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <chrono>
#include <dirent.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>

namespace marqen::backend::requestbody {

namespace {

// The server library keeps a connection open after a refused body and would read what the slow
// sender sends next as another request. Ending the read side of its socket makes it close after
// the answer. The library does not hand out the socket, so it is found by its two ends.
void endReading(const httplib::Request &request)
{
    DIR *fds = opendir("/proc/self/fd");
    if (!fds)
        return;
    while (const auto *entry = readdir(fds)) {
        char *end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0')
            continue;
        sockaddr_storage peer{};
        sockaddr_storage local{};
        socklen_t peerLength = sizeof peer;
        socklen_t localLength = sizeof local;
        if (getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr *>(&peer), &peerLength) != 0
            || getsockname(static_cast<int>(fd), reinterpret_cast<sockaddr *>(&local), &localLength) != 0)
            continue;
        char host[INET6_ADDRSTRLEN] = {};
        int peerPort = -1;
        int localPort = -1;
        if (peer.ss_family == AF_INET && local.ss_family == AF_INET) {
            const auto &p = reinterpret_cast<const sockaddr_in &>(peer);
            inet_ntop(AF_INET, &p.sin_addr, host, sizeof host);
            peerPort = ntohs(p.sin_port);
            localPort = ntohs(reinterpret_cast<const sockaddr_in &>(local).sin_port);
        } else if (peer.ss_family == AF_INET6 && local.ss_family == AF_INET6) {
            const auto &p = reinterpret_cast<const sockaddr_in6 &>(peer);
            inet_ntop(AF_INET6, &p.sin6_addr, host, sizeof host);
            peerPort = ntohs(p.sin6_port);
            localPort = ntohs(reinterpret_cast<const sockaddr_in6 &>(local).sin6_port);
        }
        if (peerPort == request.remote_port && localPort == request.local_port && host == request.remote_addr) {
            shutdown(static_cast<int>(fd), SHUT_RD);
            break;
        }
    }
    closedir(fds);
}

} // namespace

bool depthWithin(std::string_view text, int maxDepth)
{
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth)
                return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

void post(httplib::Server &server, const GatewayConfig &config, const std::string &pattern,
          httplib::Server::Handler handler)
{
    server.Post(pattern, [&config, handler = std::move(handler)](const httplib::Request &request,
                                                                  httplib::Response &response,
                                                                  const httplib::ContentReader &reader) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(config.requestTimeout);
        std::string body;
        bool late = false;
        const bool complete = reader([&](const char *data, std::size_t length) {
            if (std::chrono::steady_clock::now() > deadline) {
                late = true;
                return false;
            }
            body.append(data, length);
            return true;
        });
        if (late || !complete) {
            response.set_header("Connection", "close");
            if (late) {
                endReading(request);
                response.status = 408;
                response.set_content(nlohmann::json{{"message", "Request Timeout"}}.dump(), "application/json");
            } else if (response.status == 413 || request.get_header_value<uint64_t>("Content-Length") > config.bodyLimit) {
                response.status = 413;
                response.set_content(nlohmann::json{{"code", "PGRST413"}, {"details", nullptr}, {"hint", nullptr},
                                                    {"message", "Payload Too Large"}}
                                         .dump(),
                                     "application/json");
            } else {
                response.status = 400;
                response.set_content(nlohmann::json{{"message", "Incomplete request body"}}.dump(), "application/json");
            }
            return;
        }
        // The handler gets a copy that owns the body; route matches still point into the original.
        httplib::Request withBody = request;
        withBody.body = std::move(body);
        handler(withBody, response);
    });
}

} // namespace marqen::backend::requestbody
