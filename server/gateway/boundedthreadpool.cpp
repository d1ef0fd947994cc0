/*
 * Keeps a fixed set of worker threads pulling jobs from a bounded FIFO queue. Enqueue blocks while
 * the queue is full, and each worker signals after popping so one blocked producer can continue.
 * Shutdown sets the stopping flag, wakes both sides and joins the workers, which drain any queued
 * jobs first.
 */
#include "boundedthreadpool.h"

namespace marqen::backend {

BoundedThreadPool::BoundedThreadPool(std::size_t threads, std::size_t queueLimit, std::function<void()> onAccepted)
    : m_queueLimit(queueLimit), m_onAccepted(std::move(onAccepted))
{
    for (std::size_t i = 0; i < threads; ++i)
        m_threads.emplace_back([this] { work(); });
}

BoundedThreadPool::~BoundedThreadPool()
{
    shutdown();
}

void BoundedThreadPool::enqueue(std::function<void()> job)
{
    // Runs before taking the lock or waiting for room, so it fires even when the call then blocks.
    if (m_onAccepted)
        m_onAccepted();
    std::unique_lock lock(m_mutex);
    m_jobTaken.wait(lock, [this] { return m_jobs.size() < m_queueLimit || m_stopping; });
    // Once stopping, a job still runs: it owns its socket and closes it.
    m_jobs.push_back(std::move(job));
    m_jobAdded.notify_one();
}

void BoundedThreadPool::shutdown()
{
    {
        std::lock_guard lock(m_mutex);
        // A repeat call after the workers were joined returns here, so the destructor after an
        // explicit shutdown does nothing.
        if (m_stopping && m_threads.empty())
            return;
        m_stopping = true;
    }
    m_jobAdded.notify_all();
    m_jobTaken.notify_all();
    for (auto &thread : m_threads)
        if (thread.joinable())
            thread.join();
    m_threads.clear();
}

void BoundedThreadPool::work()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_jobAdded.wait(lock, [this] { return !m_jobs.empty() || m_stopping; });
            // Reached empty only once stopping is set, so a worker exits only after the queue is
            // drained.
            if (m_jobs.empty())
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // Sent after the lock is released; wakes one producer waiting for space.
        m_jobTaken.notify_one();
        job();
    }
}

} // namespace marqen::backend
