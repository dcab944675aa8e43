// The scripted test LU link and the test program's side of it.
#include "snaclient/test_lu.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

namespace snaclient {

namespace {

// Stands in for a server with two process-wide paths. What the emulator sends is serialized into
// g_Sent, where the test program takes it in order; what the test injects is rebuilt as a pool
// message and delivered to the sink registered by the link made last. Each path has its own lock,
// and Stop closes both by clearing the sink and the queue.
std::mutex g_SentLock;
std::condition_variable g_SentChanged;
std::deque<std::vector<std::uint8_t>> g_Sent;
std::mutex g_SinkLock; // held while the sink is used, so that Stop waits for an inject
ILinkSink* g_pSink = nullptr;

class CTestLuLink final : public CLuLink {
public:
    CTestLuLink(ILinkSink& sink, const LuConfig& config, std::size_t slot) : CLuLink(sink, config, slot)
    {
        std::lock_guard<std::mutex> lock(g_SinkLock);
        g_pSink = &sink;
    }

    void FromEmulator(FmiMessage* msg) override
    {
        // Exactly the size FmiSerialize asks for, so it cannot refuse. The bytes are a full copy,
        // which lets the message be released at once.
        std::vector<std::uint8_t> bytes(FMI_HEADER_SIZE + std::size_t(msg->nelem) * FMI_ELEMENT_SIZE);
        FmiSerialize(msg, bytes.data(), bytes.size());
        sepdburl(msg);
        {
            std::lock_guard<std::mutex> lock(g_SentLock);
            g_Sent.push_back(std::move(bytes));
        }
        g_SentChanged.notify_all();
    }

    void Stop() override
    {
        {
            std::lock_guard<std::mutex> lock(g_SinkLock);
            g_pSink = nullptr;
        }
        std::lock_guard<std::mutex> lock(g_SentLock);
        g_Sent.clear();
    }
};

} // namespace

std::unique_ptr<CLuLink> MakeTestLuLink(ILinkSink& sink, const LuConfig& config, std::size_t slot)
{
    return std::make_unique<CTestLuLink>(sink, config, slot);
}

} // namespace snaclient

extern "C" {

int32_t snatest_inject(const uint8_t* data, size_t length)
{
    // Held through Deliver, so a Stop on another thread returns only after the sink is no longer
    // in use. Without a link, or with a malformed form, there is no message and the answer is a
    // parameter error.
    std::lock_guard<std::mutex> lock(snaclient::g_SinkLock);
    snaclient::ILinkSink* sink = snaclient::g_pSink;
    FmiMessage* msg = sink ? FmiDeserialize(data, length) : nullptr;
    if (!msg)
        return FMI_E_PARAMETER;
    sink->Deliver(msg, {});
    return FMI_OK;
}

size_t snatest_take_sent(uint8_t* out, size_t size, uint32_t timeoutMs)
{
    std::unique_lock<std::mutex> lock(snaclient::g_SentLock);
    // The predicate is tested before waiting and after each wakeup, so a message queued earlier is
    // found at once.
    if (!snaclient::g_SentChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                           [] { return !snaclient::g_Sent.empty(); }))
        return 0;
    auto bytes = std::move(snaclient::g_Sent.front());
    snaclient::g_Sent.pop_front();
    if (bytes.size() > size)
        return 0;
    std::memcpy(out, bytes.data(), bytes.size());
    return bytes.size();
}

int32_t snatest_wait_idle(uint32_t timeoutMs) { return snaclient::WaitClientIdle(timeoutMs) ? FMI_OK : FMI_E_STATE; }

} // extern "C"
