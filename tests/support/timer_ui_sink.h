// A UI sink for tests of code that runs on worker threads: it records message boxes (and
// whether a worker waited for one), posts and started timers.
#pragma once

#include "platform/ui_sink.h"

#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TimerUiSink : public IUiSink {
public:
    struct Event {
        unsigned id;            // message or timer id
        std::uintptr_t wParam;  // a post's wParam, a timer's milliseconds
    };

    void Post(UiTarget, unsigned msg, std::uintptr_t wParam, std::intptr_t) override { Add(posts, {msg, wParam}); }
    void StartTimer(UiTarget, unsigned id, unsigned ms) override { Add(timers, {id, ms}); }
    void StopTimer(UiTarget, unsigned) override {}
    int MessageBox(const std::string& text, const std::string&, unsigned, bool wait) override
    {
        std::lock_guard<std::mutex> l(m_Lock);
        boxes.push_back(text);
        workerWaited |= wait && !IsUiThread();
        return 1;
    }
    void Beep() override {}
    bool IsUiThread() const override { return std::this_thread::get_id() == m_UiThread; }

    std::vector<std::string> Boxes()
    {
        std::lock_guard<std::mutex> l(m_Lock);
        return boxes;
    }
    int Count(const std::vector<Event>& list, unsigned id)
    {
        std::lock_guard<std::mutex> l(m_Lock);
        int n = 0;
        for (const auto& e : list)
            n += e.id == id;
        return n;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> l(m_Lock);
        boxes.clear();
        posts.clear();
        timers.clear();
    }

    std::vector<std::string> boxes;
    std::vector<Event> posts, timers;
    bool workerWaited = false;

private:
    void Add(std::vector<Event>& list, Event e)
    {
        std::lock_guard<std::mutex> l(m_Lock);
        list.push_back(e);
    }
    std::mutex m_Lock;
    std::thread::id m_UiThread = std::this_thread::get_id();
};
