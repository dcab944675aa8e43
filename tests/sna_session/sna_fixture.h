// An SNA session bound through the bridge in the build's program folder to the client's
// scripted test LUs: the test plays the far end with snatest_inject and snatest_take_sent.
#pragma once

#include "core/audit_log.h"
#include "core/wnd_data.h"
#include "host/code_page.h"
#include "host/data_stream_hooks.h"
#include "host/presentation_space.h"
#include "host/session_peers.h"
#include "host/sna_session.h"
#include "snaclient/test_lu.h"
#include "string_table_fixture.h"
#include "temp_dir.h"
#include "timer_ui_sink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

struct Sent {
    FmiMessage h{}; // links cleared
    Bytes data;     // every element's data
    std::vector<Bytes> elements; // each element's data
    std::uint8_t first[FMI_ELEMENT_DATA] = {};
    std::uint16_t firstEnd = 0;
};

class CountingHooks : public IDataStreamHooks {
public:
    void HostUpdated() override { ++count; }
    std::atomic<int> count{0};
};

class SnaSessionTest : public ::testing::Test {
protected:
    TempDir dir;
    TimerUiSink sink;
    CountingHooks hooks;
    CSnaSession* sna = nullptr;

    void SetUp() override;
    void TearDown() override;
    // The client's snaclient.ini for the session: three scripted test LUs.
    virtual std::string ClientIni() const;

    // The next message the session sent; false when none came.
    bool Take(Sent& out, std::uint32_t ms = 3000);
    bool NothingSent(std::uint32_t ms = 100);
    // A message from the client's LU `slot` to the session.
    FmiMessage* From(std::uint8_t msgtype, std::uint8_t qualifier, std::uint8_t type, bool plu, std::size_t slot = 0);
    // Delivers `msg` (released here) and waits until the session has handled it.
    void Inject(FmiMessage* msg);
    void InjectData(const Bytes& ru, std::uint8_t flags, std::uint8_t qualifier = FMI_Q_LU_LU);
    // Opens the SSCP session of the LU the session asks for, up to STLUACT.
    void OpenSscp(std::size_t slot = 0);
    // A BIND of `luType` and the confirm with `sendRu`, chaining and bracket flags.
    void Bind(std::uint8_t luType, std::uint16_t sendRu, bool chaining, bool brackets);
    std::string Row(std::uint32_t row);
};

// Appends `data` to `msg` in elements of 256 bytes from index 13, as the client does.
void PutData(FmiMessage* msg, const Bytes& data);

// An Erase/Write of `text` at the screen's start (EBCDIC letters only).
Bytes WriteText(const std::string& text);
