#include "requestbody.h"

#include "gatewayconfig.h"

#include <nlohmann/json.hpp>

#include "connectionwatch.h"

#include <chrono>
#include <sys/socket.h>

namespace marqen::backend::requestbody {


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
                // The library would keep the connection and read the rest of the drip as the next
                // request: ending the read side of its socket makes it close after the answer.
                ConnectionWatch::shutDown(request.local_port, request.remote_addr, request.remote_port, SHUT_RD);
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
