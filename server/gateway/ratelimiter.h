#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace marqen::backend {

// Counts attempts per key in fixed windows; refuses a key's attempts beyond the limit until its
// window ends. Memory stays bounded: ended windows are dropped as keys come in.
class RateLimiter
{
public:
    RateLimiter(int limit, std::chrono::seconds window);

    // Counts one attempt; false when the key is over its limit.
    [[nodiscard]] bool allow(const std::string &key);

private:
    struct Window
    {
        std::chrono::steady_clock::time_point start;
        int count = 0;
    };

    int m_limit;
    std::chrono::seconds m_window;
    std::chrono::steady_clock::time_point m_lastSweep;
    std::unordered_map<std::string, Window> m_windows;
    std::mutex m_mutex;
};

} // namespace marqen::backend
