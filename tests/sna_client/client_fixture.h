// A client started on a configuration of its own, with a receive routine that records
// every message and can act on each one on the client's thread.
#pragma once

#include "snaclient/fmi.h"
#include "snaclient/test_lu.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

struct Received {
    Bytes serialized;
    FmiMessage header; // links cleared
    Bytes data;
};

class ClientFixture : public ::testing::Test {
protected:
    // The running fixture, for Routine, which is static because the client takes a plain function
    // pointer.
    static ClientFixture* s_pCurrent;
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Received> received;
    std::function<void(FmiMessage*)> onMessage; // runs on the client's thread; may take the message; under `lock`
    TempDir dir;
    std::uint32_t workCell = 0;
    std::uint8_t workArea[3244] = {};

    // Copies the message first, then passes it to onMessage or frees it, so it has one owner at a
    // time. After act has run, msg may be gone.
    static int Routine()
    {
        FmiMessage* msg = nullptr;
        if (sbpurcvx(&msg, nullptr, 0) != FMI_OK || !msg)
            return 1;
        Received r;
        r.serialized.resize(FMI_HEADER_SIZE + std::size_t(msg->nelem) * FMI_ELEMENT_SIZE);
        FmiSerialize(msg, r.serialized.data(), r.serialized.size());
        r.header = *msg;
        r.header.first = nullptr;
        // endd is inclusive: startd 1 and endd 38 give 38 bytes, and an endd below startd marks an
        // empty element.
        for (const FmiElement* e = msg->first; e; e = e->next)
            if (e->endd >= e->startd)
                r.data.insert(r.data.end(), e->data + e->startd, e->data + e->endd + 1);
        std::function<void(FmiMessage*)> act;
        {
            // The action is copied here and called after the lock is released, so it can itself
            // call OnMessage or At without deadlocking.
            std::lock_guard<std::mutex> guard(s_pCurrent->lock);
            s_pCurrent->received.push_back(std::move(r));
            act = s_pCurrent->onMessage;
        }
        s_pCurrent->changed.notify_all();
        if (act)
            act(msg);
        else
            sepdburl(msg);
        return 1;
    }

    void SetUp() override { s_pCurrent = this; }

    void OnMessage(std::function<void(FmiMessage*)> act)
    {
        std::lock_guard<std::mutex> guard(lock);
        onMessage = std::move(act);
    }

    void TearDown() override
    {
        // The client is ended before messages are counted and before s_pCurrent is cleared, as
        // Routine uses that pointer without a check.
        sbputerm();
        EXPECT_EQ(FmiLiveMessages(), 0u) << "messages leaked";
        s_pCurrent = nullptr;
    }

    std::string WriteConfig(const std::string& text)
    {
        return dir.Write("snaclient.ini", text);
    }

    // Registers Routine only if the start succeeded; on failure the caller gets the start's own
    // return code.
    int32_t Start(const std::string& config)
    {
        std::uint32_t c[5] = {};
        int32_t rc = sbpuinit_dll("Orvane", WriteConfig(config).c_str(), nullptr, workArea, nullptr, &c[0], &c[1],
                                  &c[2], &c[3], &c[4]);
        if (rc == FMI_OK)
            EXPECT_EQ(sepdrout(&Routine), FMI_OK);
        return rc;
    }

    // count is the total since the fixture was made, not the number of new messages. Returns false
    // on timeout.
    bool WaitFor(std::size_t count, int ms = 5000)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, std::chrono::milliseconds(ms), [&] { return received.size() >= count; });
    }

    // Returns a copy, since a reference could dangle when the vector grows; an index out of range
    // throws.
    Received At(std::size_t i)
    {
        std::lock_guard<std::mutex> guard(lock);
        return received.at(i);
    }
};

// An Open (SSCP) request for `lu` as the emulator builds it.
FmiMessage* OpenRequest(const std::string& lu);
