#pragma once

#include <httplib.h>

#include <string_view>

namespace marqen::backend {

struct GatewayConfig;

// What every request body goes through before a handler sees it.
namespace requestbody {

// True when no array or object in the text nests deeper than maxDepth. Parsed JSON values are copied
// and printed recursively, so a deep body must be refused before it is parsed.
[[nodiscard]] bool depthWithin(std::string_view text, int maxDepth);

// Registers a POST route whose body must arrive within the request time-out; a late body is answered
// with 408 and the connection closed, so that a slow sender cannot hold a worker.
void post(httplib::Server &server, const GatewayConfig &config, const std::string &pattern,
          httplib::Server::Handler handler);

} // namespace requestbody

} // namespace marqen::backend
