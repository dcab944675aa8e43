// The printer thread: it owns the print job and its device. Host records wait for their
// answer (the sense code goes back with the record); user commands are queued.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class PrinterThread {
public:
    PrinterThread();
    ~PrinterThread(); // runs what is queued, then ends
    PrinterThread(const PrinterThread&) = delete;
    PrinterThread& operator=(const PrinterThread&) = delete;

    void Post(std::function<void()> work);
    // Runs `work` on the printer thread and waits for it.
    void Call(const std::function<void()>& work);

private:
    void Run();

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_queue;
    bool m_stopping = false;
    std::thread m_thread;
};
