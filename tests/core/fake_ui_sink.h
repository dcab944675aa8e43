// A UI sink that records what domain code asked of the user interface.
#pragma once

#include "platform/ui_sink.h"

#include <mutex>
#include <string>
#include <vector>

class FakeUiSink : public IUiSink {
public:
    struct Box {
        std::string text;
        std::string caption;
        unsigned type;
        bool wait;
    };

    // Registers itself on construction. The destructor sets the sink to null instead of restoring
    // an earlier one, so two of these must not overlap.
    FakeUiSink() { SetUiSink(this); }
    ~FakeUiSink() override { SetUiSink(nullptr); }

    void Post(UiTarget, unsigned, std::uintptr_t, std::intptr_t) override {}
    void StartTimer(UiTarget, unsigned, unsigned) override {}
    void StopTimer(UiTarget, unsigned) override {}
    int MessageBox(const std::string& text, const std::string& caption, unsigned type, bool wait) override
    {
        // Guards against workers recording at once. Tests read boxes without the lock, so they
        // must join their workers first.
        std::lock_guard<std::mutex> guard(m_lock);
        boxes.push_back({text, caption, type, wait});
        // A box shown without waiting has no answer, hence 0.
        return wait ? answer : 0;
    }
    void Beep() override { ++beeps; }
    bool IsUiThread() const override { return uiThread; }

    std::vector<Box> boxes;
    int answer = IDYES;
    int beeps = 0;
    bool uiThread = true;

private:
    std::mutex m_lock;
};
