/*
 * Runs posted closures one at a time, in the order they were queued, on a single thread. The loop
 * ends when stopping is set and the queue is empty, so the destructor's join waits for work still
 * queued.
 */
#include "printer/printer_thread.h"

#include <future>

PrinterThread::PrinterThread() : m_thread([this] { Run(); }) {}

PrinterThread::~PrinterThread()
{
    {
        std::lock_guard<std::mutex> l(m_lock);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void PrinterThread::Post(std::function<void()> work)
{
    {
        std::lock_guard<std::mutex> l(m_lock);
        m_queue.push_back(std::move(work));
    }
    m_wake.notify_one();
}

void PrinterThread::Call(const std::function<void()>& work)
{
    // Waiting here would block the one thread able to run the work, so it runs at once, ahead of
    // anything queued.
    if (std::this_thread::get_id() == m_thread.get_id()) {
        work();
        return;
    }
    std::promise<void> done;
    Post([&] {
        work();
        done.set_value();
    });
    done.get_future().wait();
}

void PrinterThread::Run()
{
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock<std::mutex> l(m_lock);
            m_wake.wait(l, [this] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty())
                return;
            work = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // The lock is already released, so the work may itself post more.
        work();
    }
}
