#pragma once

#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace marqen::backend {

// The server's workers with a bounded queue: when it is full, the accepting thread waits, so further
// connections stay in the kernel's listen backlog instead of piling up in memory.
class BoundedThreadPool : public httplib::TaskQueue
{
public:
    // onAccepted runs on the accepting thread for every new connection, before it is queued.
    BoundedThreadPool(std::size_t threads, std::size_t queueLimit, std::function<void()> onAccepted = {});
    ~BoundedThreadPool() override;

    void enqueue(std::function<void()> job) override;
    void shutdown() override;

private:
    void work();

    std::size_t m_queueLimit;
    std::function<void()> m_onAccepted;
    std::deque<std::function<void()>> m_jobs;
    std::vector<std::thread> m_threads;
    bool m_stopping = false;
    std::mutex m_mutex;
    std::condition_variable m_jobAdded;
    std::condition_variable m_jobTaken;
};

} // namespace marqen::backend
