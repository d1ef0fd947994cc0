/*
 * Counts attempts per key in fixed windows under one mutex; each allow call drops ended windows at
 * most once per window length, then starts or continues the key's window.
 */
#include "ratelimiter.h"

namespace marqen::backend {

RateLimiter::RateLimiter(int limit, std::chrono::seconds window)
    : m_limit(limit), m_window(window), m_lastSweep(std::chrono::steady_clock::now())
{
}

bool RateLimiter::allow(const std::string &key)
{
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(m_mutex);
    if (now - m_lastSweep >= m_window) {
        std::erase_if(m_windows, [&](const auto &entry) { return now - entry.second.start >= m_window; });
        m_lastSweep = now;
    }
    auto &window = m_windows[key];
    // A count of 0 marks an entry that operator[] has just created. With a limit of 30, the 30th
    // call returns true and the 31st false; refused calls still count.
    if (window.count == 0 || now - window.start >= m_window) {
        window.start = now;
        window.count = 0;
    }
    return ++window.count <= m_limit;
}

} // namespace marqen::backend
