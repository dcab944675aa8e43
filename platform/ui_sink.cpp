/*
 * Holds the process-wide sink pointer, which starts at a do-nothing sink so that UiSink() has an
 * object to return from the start.
 */
#include "platform/ui_sink.h"

#include <atomic>

namespace {

class NullSink final : public IUiSink {
public:
    void Post(UiTarget, unsigned, std::uintptr_t, std::intptr_t) override {}
    void StartTimer(UiTarget, unsigned, unsigned) override {}
    void StopTimer(UiTarget, unsigned) override {}
    int MessageBox(const std::string&, const std::string&, unsigned, bool) override { return 0; }
    void Beep() override {}
    bool IsUiThread() const override { return true; }
};

NullSink g_null;
std::atomic<IUiSink*> g_sink{&g_null};

} // namespace

IUiSink& UiSink() { return *g_sink.load(std::memory_order_acquire); }

// Pairs with the acquire in UiSink(): a thread that sees the new pointer also sees the sink's
// construction. The sink is not owned and must outlive its use.
void SetUiSink(IUiSink* sink) { g_sink.store(sink ? sink : &g_null, std::memory_order_release); }
