// A host session, UI sink and session record set up for data-stream tests: an LU-LU
// TN3270 display session on CCSID 37 that records what it sends and what is posted.
#pragma once

#include "core/wnd_data.h"
#include "host/code_page.h"
#include "host/data_stream_hooks.h"
#include "host/host_session.h"
#include "host/presentation_space.h"
#include "platform/ui_sink.h"
#include "terminal/messages.h"
#include "screen_dump.h"
#include "../support/recording_session.h"

#include <gtest/gtest.h>

#include <vector>

namespace test {

// One posted message without its wParam, which Post drops. Equality compares the other three
// values, so two posts that differ only in wParam count as equal.
struct Posted {
    UiTarget target;
    unsigned msg;
    std::intptr_t lParam;
    bool operator==(const Posted&) const = default;
};

// Stores what is posted and the timer calls without acting on them: no timer fires and MessageBox
// returns 0 at once. IsUiThread is false, so the code under test sees itself as running off the UI
// thread.
struct RecordingSink : IUiSink {
    void Post(UiTarget target, unsigned msg, std::uintptr_t, std::intptr_t lParam) override
    {
        posts.push_back({target, msg, lParam});
        // The AID is read during the post, because Wnd.nLastAid may have changed by the time a
        // test looks at the results.
        if (msg == WMU_MACRO_STEP)
            aidAtMacroStep.push_back(Wnd.nLastAid); // what the UI thread may read at once
    }
    void StartTimer(UiTarget, unsigned id, unsigned ms) override { timers.push_back({id, ms}); }
    void StopTimer(UiTarget, unsigned id) override { stopped.push_back(id); }
    int MessageBox(const std::string&, const std::string&, unsigned, bool) override { return 0; }
    void Beep() override { ++beeps; }
    bool IsUiThread() const override { return false; }
    // Matches on the message number alone, whatever the target or lParam.
    bool Posts(unsigned msg) const
    {
        for (const Posted& p : posts)
            if (p.msg == msg)
                return true;
        return false;
    }
    std::vector<Posted> posts;
    std::vector<std::pair<unsigned, unsigned>> timers;
    std::vector<unsigned> stopped;
    int beeps = 0;
    std::vector<int> aidAtMacroStep;
};

struct RecordingHooks : IDataStreamHooks {
    void Log(const std::string& line) override { log.push_back(line); }
    // The call is recorded whatever the result. A test sets printStartResult to false to play a
    // print job that does not start.
    bool StartPrintJob(bool beginOfJob) override
    {
        printStarts.push_back(beginOfJob);
        return printStartResult;
    }
    void FlushPrintBuffer(std::uint32_t address) override { flushes.push_back(address); }
    void FinishPrintRecord(std::uint32_t address, bool endOfJob) override { finishes.push_back({address, endOfJob}); }
    void ProcessFileTransferSF(const std::uint8_t* field, std::size_t length) override
    {
        // Keeps a copy of the bytes, since the pointer is the caller's and need not stay valid
        // after the call.
        transferFields.emplace_back(field, field + length);
    }
    void SendFileTransferReply() override { ++transferReplies; }
    void HllapiHostEvent() override { ++hllapiEvents; }
    void MacroAidKeySent() override { ++aidKeys; }
    void HostUpdated() override { ++hostUpdates; }
    std::vector<std::string> log;
    bool printStartResult = true;
    std::vector<bool> printStarts;
    std::vector<std::uint32_t> flushes;
    std::vector<std::pair<std::uint32_t, bool>> finishes;
    std::vector<std::vector<std::uint8_t>> transferFields;
    int transferReplies = 0, hllapiEvents = 0, aidKeys = 0, hostUpdates = 0;
};

// Wnd is global, so SetUp writes the fields listed here again before each test and TearDown does
// not restore them. A derived fixture that overrides either method must call the base version, as
// SetUp also registers the recorders.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Wnd.nConnection = 1;
        Wnd.nPlaybackConnection = 0;
        Wnd.nSessionType = 2;
        Wnd.nKeyboardLock = 0;
        Wnd.nKeyboardResetsOccurred = 0;
        Wnd.nLastAid = 0x60;
        Wnd.bAcceptEAB = 1;
        Wnd.bBeepEnable = 1;
        Wnd.bScreenBitmapValid = 1;
        Wnd.nPrintJobState = 0;
        Wnd.bHllapiNotify = 0;
        Wnd.bHllapiAsyncNotify = 0;
        Wnd.bHllapiPsUpdated = 0;
        Wnd.nHostCodePageID = 10013;
        Wnd.bTrace = 0;
        SelectCodePage(10013);
        session.m_nSessionState = kSessionLuLu;
        // The recorders are registered before the screen is sized and cleared, so anything those
        // calls send or post is caught too and is already in the lists when the test body starts.
        SetHostSession(&session);
        SetUiSink(&sink);
        SetDataStreamHooks(&hooks);
        ps.Resize(24, 80);
        ps.Clear(false);
        ps.UpdateFlags();
        // Set a second time so that a test starts with 1 here, whatever the screen calls above did
        // to it.
        Wnd.bScreenBitmapValid = 1;
    }
    void TearDown() override
    {
        // The registered objects are members of the fixture and are destroyed after TearDown, so
        // the global pointers to them are cleared first.
        SetHostSession(nullptr);
        SetUiSink(nullptr);
        SetDataStreamHooks(nullptr);
    }
    // The one record sent, as hex; empty when none was sent.
    std::string Sent() const { return session.sent.empty() ? "" : ToHex(session.sent.back()); }

    FakeSession session;
    RecordingSink sink;
    RecordingHooks hooks;
    CPresentationSpace ps;
};

} // namespace test
