/*
 * Plays macro files against a scripted fake TN3270 host and judges the outcome by the records the
 * host received, the blocks the client sent and the playback flags in the global Wnd. A test
 * queues the host's script, starts the host, connects, and starts a macro by name from the
 * temporary macro folder. The test thread then does the frame's work: PlayFor calls PlayMacroStep
 * until playback ends or the time is up. Host data arrives meanwhile and changes the lock and
 * reset counts in Wnd, so the tests wait for those values instead of assuming them.
 */
#include "../session/session_fixture.h"
#include "macro_fixture.h"

#include "automation/file_transfer.h"
#include "automation/macro_hooks.h"
#include "automation/macro_player.h"
#include "automation/macro_recorder.h"
#include "automation/macro_ui.h"
#include "host/session_peers.h"
#include "platform/file_io.h"
#include "platform/string_table.h"
#include "terminal/key_dispatch.h"
#include "terminal/key_translation.h"
#include "terminal/keyboard_state.h"
#include "terminal/messages.h"
#include "terminal/status_bar.h"
#include "terminal/virtual_keys.h"

#include <cstring>

#include <atomic>

using namespace fakehost;

namespace {

// Telnet IAC EOR, the mark that ends a 3270 record on the wire. A screen sent without it would not
// be complete for the client.
const Bytes kEor = Raw({0xFF, 0xEF});
// Carries no orders or text, so the screen stays as it is and the one effect is the unlocked
// keyboard, which the player counts as one reset.
const Bytes kRestoreWrite = Raw({0xF1, 0xC2, 0xFF, 0xEF}); // Write, WCC keyboard restore

Bytes Cat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Screens for the fixture, and the AID count for the player.
class MacroHooks : public ScreenCounter {
public:
    // The leading :: picks the free function. Without it the method would call itself without end.
    void MacroAidKeySent() override { ::MacroAidKeySent(); }
    // Asks for the stop and leaves the macro state alone. The stop itself is done by
    // StopMacrosOnSessionLoss once the post is handled on the UI side.
    void ConnectionEnded() override { RequestMacroStopOnSessionLoss(); }
};

// Counts the blocks the client sends.
class SendCounter : public ISessionTrace {
public:
    // Atomic because a block can be counted on one thread while the test reads the number on
    // another. Tests note the count after connecting and look at the difference, which leaves out
    // the blocks of the negotiation.
    std::atomic<int> sent{0};
    void Sent(const std::uint8_t*, std::size_t) override { ++sent; }
    void Received(const std::uint8_t*, std::size_t) override {}
    void SessionInfo(const std::uint8_t*, std::size_t) override {}
};

class MacroPlayback : public SessionTest {
protected:
    MacroHooks hooks;
    SendCounter sends;

    // The base set-up comes first, and the macro hooks, the trace and the folders go on top of it.
    void SetUp() override
    {
        SessionTest::SetUp();
        SetDataStreamHooks(&hooks);
        SetSessionTrace(&sends);
        UseMacroFolders(dir);
        Wnd.nUnlockDelay = 0;
    }
    // Playback is stopped while the session still exists, and the trace is withdrawn before the
    // base ends the session, so no pointer to the sends member outlives the fixture.
    void TearDown() override
    {
        StopMacro();
        SetSessionTrace(nullptr);
        SessionTest::TearDown();
    }
    // The frame's step messages and the play-step timer, as a loop of steps.
    void PlayFor(int ms)
    {
        // The time is an upper limit: the loop ends as soon as the macro does, so a generous 5000
        // ms costs nothing when playback works. Returning does not prove that the macro ended,
        // which is why callers check bMacroPlaying afterwards.
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (Wnd.bMacroPlaying && std::chrono::steady_clock::now() < until) {
            PlayMacroStep();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // The host must already be started. The wait for the first screen comes before the wait for
    // the lock, because a lock count of 0 alone could be seen before the logon screen has arrived.
    // A failed ASSERT leaves just this helper, not the calling test.
    void ConnectTo(FakeTn3270Host& host)
    {
        ASSERT_TRUE(Connect(host.Port()));
        ASSERT_TRUE(hooks.WaitFor(1));
        ASSERT_TRUE(WaitUntil([] { return Wnd.nKeyboardLock == 0; }));
    }
};

// Enter is recorded as the character '\r', PF3 as virtual key 0x72 with scan code 0x3D. At the
// host they arrive as the AID bytes 0x7D and 0xF3.
const MacroRecord kEnter = KeyRecord('\r', 0, 0, 0, false);
const MacroRecord kPf3 = KeyRecord(0x72, 0, 0x3D, 1, true);

// The macro asks for two keyboard restores between Enter and PF3. The host gives one and then
// holds, so a player that went on at the first unlocked keyboard would send PF3 too early.
TEST_F(MacroPlayback, AidWaitsForTheRestoresTheRecordingCounted)
{
    FakeTn3270Host host;
    PlainNegotiation(host, "IBM-3278-2");
    // The script reads Enter, restores once, waits at Hold until Release, restores again and then
    // reads PF3.
    host.Send(Cat(LogonScreen("MACRO"), kEor)).ReadRecords(1).Send(kRestoreWrite).Hold().Send(kRestoreWrite).ReadRecords(1);
    host.Start();
    ConnectTo(host);
    dir.Write("Macros/Logon.mac", MacroOf({kEnter, ResetsRecord(2), kPf3, EndRecord()}));

    const int before = sends.sent;
    ASSERT_TRUE(StartMacroByName("Logon"));
    // Playback cannot finish here, so the whole 1500 ms pass. In that time Enter may be the one
    // block sent.
    PlayFor(1500); // the host holds after one restore
    EXPECT_EQ(sends.sent, before + 1) << "PF3 went out before the second keyboard restore";
    EXPECT_EQ(Wnd.nKeyboardResetsOccurred, 1);
    EXPECT_TRUE(Wnd.bMacroPlaying);

    host.Release();
    PlayFor(5000);
    EXPECT_FALSE(Wnd.bMacroPlaying);
    std::string error;
    ASSERT_TRUE(host.Finish(&error)) << error;
    auto records = host.Records();
    ASSERT_EQ(records.size(), 2u);
    // The first byte of a client record is its AID: 0x7D for Enter, 0xF3 for PF3.
    EXPECT_EQ(records[0][0], 0x7D);
    EXPECT_EQ(records[1][0], 0xF3);
}

// The host closes after Enter without sending a restore, so Old is still waiting for its reset
// when the session is lost.
TEST_F(MacroPlayback, HostCloseStopsPlaybackOnTheUiThreadAndTheNextMacroPlaysItsOwnFile)
{
    FakeTn3270Host host;
    PlainNegotiation(host, "IBM-3278-2");
    host.Send(Cat(LogonScreen("MACRO"), kEor)).ReadRecords(1).Close();
    host.Start();
    ConnectTo(host);
    dir.Write("Macros/Old.mac", MacroOf({kEnter, ResetsRecord(1), kPf3, EndRecord()}));
    dir.Write("Macros/Next.mac", MacroOf({KeyRecord('x', 0, 0, 0, false), EndRecord()}));
    ASSERT_TRUE(StartMacroByName("Old"));
    // Recording is switched on as well, to show that the loss of the session ends both activities.
    Wnd.bMacroRecording = 1;
    PlayFor(300);
    std::string error;
    ASSERT_TRUE(host.Finish(&error)) << error;
    // The post shows that the loss was noticed, yet playback must still be on: its state changes
    // when the frame handles the post, on the same thread that steps the macro.
    ASSERT_TRUE(WaitUntil([this] { return sink.CountPosts(WMU_MACRO_SESSION_LOST, 0) > 0; }));
    EXPECT_TRUE(Wnd.bMacroPlaying) << "the receive thread changed the macro state itself";
    StopMacrosOnSessionLoss(); // the frame's handling of the post
    EXPECT_FALSE(Wnd.bMacroPlaying);
    EXPECT_FALSE(Wnd.bMacroRecording);
    // The play file must be closed here, so that the macro started next opens its own file instead
    // of reading on in the old one.
    EXPECT_EQ(Wnd.hMacroPlayFile, kNoFile);

    ASSERT_TRUE(StartMacroByName("Next"));
    PlayMacroStep();
    EXPECT_EQ(std::string(Wnd.szPlayMacro), dir.File("Macros/Next.mac"));
}

// The delay file carries the macro's name with the extension .dly. Its value 6 for Enter has to
// show as at least 600 ms between the two records at the host. There is no upper limit, because a
// busy machine may add time.
TEST_F(MacroPlayback, PerKeyDelayIsWaitedAfterTheAid)
{
    FakeTn3270Host host;
    PlainNegotiation(host, "IBM-3278-2");
    host.Send(Cat(LogonScreen("MACRO"), kEor)).ReadRecords(1).Send(kRestoreWrite).ReadRecords(1);
    host.Start();
    ConnectTo(host);
    dir.Write("Macros/Slow.mac", MacroOf({kEnter, ResetsRecord(1), kPf3, EndRecord()}));
    dir.Write("Macros/Slow.dly", "[Delays]\r\nEnter=6\r\n");
    ASSERT_TRUE(StartMacroByName("Slow"));
    PlayFor(5000);
    std::string error;
    ASSERT_TRUE(host.Finish(&error)) << error;
    auto times = host.RecordTimes();
    ASSERT_EQ(times.size(), 2u);
    EXPECT_GE(times[1] - times[0], std::chrono::milliseconds(600));
}

// The host answers Enter with one keyboard restore of the two the macro waits for.
class HeldPlayback : public MacroPlayback {
protected:
    FakeTn3270Host host;
    // Leaves the macro between Enter and PF3 with one of its two resets counted and the host at
    // Hold. The derived tests begin from that point and decide what happens next.
    void SetUp() override
    {
        MacroPlayback::SetUp();
        Wnd.nKeyboardType = kKeyboard101;
        KeyState = KeyboardState();
        LoadKeyboardMap(true);
        PlainNegotiation(host, "IBM-3278-2");
        host.Send(Cat(LogonScreen("MACRO"), kEor)).ReadRecords(1).Send(kRestoreWrite).Hold().ReadRecords(1);
        host.Start();
        Wnd.hWnd = Wnd.hWndStatusBar = this; // the status bar is there: the macro pane is written
        ConnectTo(host);
        dir.Write("Macros/Logon.mac", MacroOf({kEnter, ResetsRecord(2), kPf3, EndRecord()}));
        ASSERT_TRUE(StartMacroByName("Logon"));
        PlayMacroStep(); // Enter
        // Both conditions matter: with the keyboard already unlocked, the missing second reset is
        // what keeps PF3 back.
        ASSERT_TRUE(WaitUntil([] { return Wnd.nKeyboardResetsOccurred == 1 && Wnd.nKeyboardLock == 0; }));
    }
    // Releases the host first, since a test may end without having done so and the script would
    // still be standing at Hold.
    void TearDown() override
    {
        host.Release();
        KeyState = KeyboardState();
        MacroPlayback::TearDown();
    }
};

// The loop starts at 1 and so makes one check fewer than kWaitingNoticeChecks. The notice must be
// absent after it and appear with the next step. The step that sent Enter in the set-up is not one
// of these checks.
TEST_F(HeldPlayback, WaitingForTheHostIsShownAfterTheChecksAndResetStopsIt)
{
    const std::string waiting = *LoadResString(IDS_MACRO_WAITING);
    for (int i = 1; i < kWaitingNoticeChecks; ++i)
        PlayMacroStep();
    EXPECT_NE(StatusPaneText(kPaneMacro), waiting);
    PlayMacroStep();
    EXPECT_EQ(StatusPaneText(kPaneMacro), waiting);
    EXPECT_TRUE(KeyDownEntry(VK_ESCAPE, true, 1, 0x01));
    EXPECT_FALSE(Wnd.bMacroPlaying);
    EXPECT_EQ(StatusPaneText(kPaneMacro), "");
}

// One key with its modifiers, and whether typing it must end playback. Home is the counterexample
// that must leave the macro running.
struct StopKey {
    const char* name;
    std::uint8_t virtualKey;
    std::uint32_t scan;
    bool shift, ctrl, stops;
};

class StopKeys : public HeldPlayback, public ::testing::WithParamInterface<StopKey> {};

// Through the view's key-down entry, as the user types them.
TEST_P(StopKeys, StopPlaybackWhenTheUserTypesThem)
{
    // The modifiers are put into KeyState by hand because the entry gets just the key itself. They
    // are cleared again right after it, so that a held Shift or Ctrl cannot alter the PF3 played
    // later.
    const StopKey& k = GetParam();
    KeyState.bShiftDown = k.shift;
    KeyState.bCtrlDown = k.ctrl;
    KeyDownEntry(k.virtualKey, true, 1, k.scan);
    KeyState = KeyboardState();
    EXPECT_EQ(Wnd.bMacroPlaying == 0, k.stops);
    // Removes the last reason to wait. Otherwise PF3 would stay back for Home too, and the test
    // could not tell a stopped macro from a waiting one.
    Wnd.nKeyboardResetsOccurred = 2; // the second restore would let PF3 go now
    Wnd.nKeyboardLock = 0;
    PlayFor(300);
    host.Release();
    // The result is ignored on purpose: after a stop key no second record comes and the wait
    // simply runs out. The count below decides.
    WaitUntil([&] { return host.Records().size() > 1; }, 300);
    EXPECT_EQ(host.Records().size(), k.stops ? 1u : 2u) << "PF3 after the stop key";
}

// The scan code of Home is 0x47 with the extended-key bit 0x100 added, giving 0x147.
INSTANTIATE_TEST_SUITE_P(Keys, StopKeys,
                         ::testing::Values(StopKey{"Reset", VK_ESCAPE, 0x01, false, false, true},
                                           StopKey{"Attn", VK_ESCAPE, 0x01, true, false, true},
                                           StopKey{"SysReq", VK_PAUSE, 0x45, false, true, true},
                                           StopKey{"Home", VK_HOME, 0x147, false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The slot number worked out for key 3 with its modifiers must be 13, the slot filled here, or
// nothing is played. The macro name contains a space, so the file lookup has to keep it whole.
TEST_F(MacroPlayback, EasyKeySlotPlaysItsMacro)
{
    FakeTn3270Host host;
    PlainNegotiation(host, "IBM-3278-2");
    host.Send(Cat(LogonScreen("MACRO"), kEor)).ReadRecords(1).Send(kRestoreWrite);
    host.Start();
    ConnectTo(host);
    dir.Write("Macros/Sign on.mac", MacroOf({kPf3, ResetsRecord(1), EndRecord()}));
    SetText(Wnd.EasyKey[13], "Sign on"); // ShF3
    PlayEasyKeyMacro(EasyKeySlotOf(3, true, false, true));
    PlayFor(3000);
    EXPECT_FALSE(Wnd.bMacroPlaying);
    std::string error;
    ASSERT_TRUE(host.Finish(&error)) << error;
    ASSERT_EQ(host.Records().size(), 1u);
    EXPECT_EQ(host.Records()[0][0], 0xF3);
}

// The frame and the view as the automatic macro meets them: the receive thread's posted
// start, and the view timer whose expiry starts playback.
class AutoMacroFrame : public RecordingUiSink {
public:
    std::atomic<int> startPosts{0};
    std::atomic<bool> timerArmed{false};
    // Counts the start request and still passes it on, so the recording base keeps its list of
    // posts complete.
    void Post(UiTarget target, unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override
    {
        startPosts += msg == WMU_START_AUTOMACRO;
        RecordingUiSink::Post(target, msg, wParam, lParam);
    }
    // No timer runs. The flag notes that the macro timer was asked for and stays set when another
    // timer is started later, until the test takes it.
    void StartTimer(UiTarget, unsigned id, unsigned) override { timerArmed = timerArmed || id == IDT_AUTOMACRO; }
};

// Both connections must post the start request. The difference lies in StartAutoMacro, which must
// not lead to playback the second time.
TEST_F(MacroPlayback, AutoMacroPlaysAfterTheFirstConnectionOfTheRunOnly)
{
    AutoMacroFrame frame;
    SetUiSink(&frame);
    Peers().StartAutoMacro = RequestAutoMacro;
    SetText(Wnd.szAutoMacro, "Logon");
    dir.Write("Macros/Logon.mac", MacroOf({kEnter, ResetsRecord(1), EndRecord()}));
    auto connectAndRunFrame = [&](FakeTn3270Host& host) {
        // Taken before connecting, because the post can arrive while ConnectTo is still waiting.
        const int before = frame.startPosts;
        ConnectTo(host);
        ASSERT_TRUE(WaitUntil([&] { return frame.startPosts > before; }));
        StartAutoMacro();
        // The exchange reads and clears the flag in one step, so an expiry from the first
        // connection cannot count for the second.
        if (frame.timerArmed.exchange(false)) { // IDT_AUTOMACRO expires
            Wnd.bMacroPlaying = 1;
            PlayFor(3000);
        }
    };
    {
        FakeTn3270Host first;
        PlainNegotiation(first, "IBM-3278-2");
        first.Send(Cat(LogonScreen("MACRO"), kEor)).ReadRecords(1).Send(kRestoreWrite);
        first.Start();
        connectAndRunFrame(first);
        std::string error;
        ASSERT_TRUE(first.Finish(&error)) << error;
        ASSERT_EQ(first.Records().size(), 1u);
        EXPECT_EQ(first.Records()[0][0], 0x7D);
        DisconnectSession(true);
    }
    FakeTn3270Host second;
    PlainNegotiation(second, "IBM-3278-2");
    second.Send(Cat(LogonScreen("MACRO"), kEor));
    second.Start();
    connectAndRunFrame(second);
    EXPECT_FALSE(Wnd.bMacroPlaying) << "the automatic macro started again on a reconnect";
    std::string error;
    EXPECT_TRUE(second.Finish(&error)) << error;
    EXPECT_TRUE(second.Records().empty());
    // Puts the fixture's sink back, as frame is a local object and is gone when the tear-down
    // runs.
    SetUiSink(&sink);
}

// Starting a transfer types a command and Enter at the host. The recording must hold the transfer
// block instead, or playback would both type the command and start the transfer.
TEST_F(MacroPlayback, TransferStartIsRecordedAsItsBlockAndNotAsItsTypedCommand)
{
    FakeTn3270Host host;
    PlainNegotiation(host, "IBM-3278-2");
    host.Send(Cat(LogonScreen("MACRO"), kEor)).ReadRecords(1);
    host.Start();
    ConnectTo(host);
    // Kept so that it can be put back below, whatever the installed hooks set.
    const auto autoMacro = Peers().StartAutoMacro;
    InstallFileTransferHooks();
    InstallMacroHooks();
    FileTransferBlock& b = Wnd.FileTransfer;
    b.TransactionMonitor = 1;
    SetText(b.ProgramName, "IND$FILE");
    SetText(b.HostFileName, "USER.DATA");
    SetText(b.PcFileName, dir.File("down.bin"));
    b.StructuredFieldSize = 2048;
    RecordMacro(false);
    const bool started = StartFileTransfer({false, nullptr, nullptr});
    // The host never answers the command, so the transfer is ended here as timed out.
    FileTransferTimedOut();
    // Read before the recording is discarded. The results are kept in variables and checked after
    // the hooks are back, because a failing ASSERT returns at once and would skip the restoring.
    const std::string recorded = ReadWholeFile(Wnd.szMacroTempFile).value_or("");
    Wnd.bMacroRecording = 0;
    DiscardMacroRecording();
    SetFileTransferStartListener(nullptr);
    SetDataStreamHooks(HookOwner::FileTransfer, nullptr);
    SetDataStreamHooks(HookOwner::Macro, &hooks);
    Peers().StartAutoMacro = autoMacro;
    ASSERT_TRUE(started);
    EXPECT_EQ(recorded, FileTransferRecordBytes(b)) << "the record is not the block alone";
    std::string error;
    ASSERT_TRUE(host.Finish(&error)) << error;
    ASSERT_EQ(host.Records().size(), 1u);
    EXPECT_EQ(host.Records()[0][0], 0x7D); // the typed command went to the host
}

// A damaged or unusual macro file as raw bytes, with the number of AIDs that may go out before
// playback gives up.
struct HostileCase {
    const char* name;
    std::string bytes;
    int aidsSent;
};

class HostileMacros : public MacroPlayback, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileMacros, PlayCleanlyAndChangeNoSetting)
{
    FakeTn3270Host host;
    PlainNegotiation(host, "IBM-3278-2");
    host.Send(Cat(LogonScreen("MACRO"), kEor));
    if (GetParam().aidsSent)
        host.ReadRecords(GetParam().aidsSent);
    host.Start();
    ConnectTo(host);
    SetText(Wnd.FileTransfer.FtpClientPath, "/usr/bin/ftp");
    SetText(Wnd.FileTransfer.HostFileName, "KEEP");
    Wnd.bModified = 0;
    // A copy of the whole block, taken after two fields got known values. The byte comparison
    // after playback then shows a change in any field.
    const auto settings = Wnd.FileTransfer;
    const int before = sends.sent;
    dir.Write("Macros/Bad.mac", GetParam().bytes);
    ASSERT_TRUE(StartMacroByName("Bad"));
    PlayFor(3000);
    EXPECT_FALSE(Wnd.bMacroPlaying);
    EXPECT_EQ(sends.sent - before, GetParam().aidsSent);
    EXPECT_EQ(std::memcmp(&settings, &Wnd.FileTransfer, sizeof settings), 0);
    EXPECT_EQ(Wnd.bModified, 0);
    std::vector<std::string> files;
    for (auto& e : std::filesystem::directory_iterator(dir.path() / "Macros"))
        files.push_back(e.path().filename().string());
    // Playback may not leave another file beside the macro.
    EXPECT_EQ(files, std::vector<std::string>{"Bad.mac"});
    std::string error;
    EXPECT_TRUE(host.Finish(&error)) << error;
}

// Filling the block with 0x41 leaves its text fields without a terminating null, and the size is
// negative. Playback must not take such values into the settings.
std::string Transfer()
{
    FileTransferBlock b;
    std::memset(&b, 0x41, sizeof b);
    b.StructuredFieldSize = -1;
    return FileTransferRecordBytes(b);
}

std::string Enter() { return RecordBytes(KeyRecord('\r', 0, 0, 0, false)); }

// The cases cut the file at different depths: before the header is complete, after it, inside a
// key record and inside a transfer block. UnknownKind gives its length of 8 because the literal
// contains nulls, which would end the string early. AidWithoutEnd still sends its Enter and must
// then stop at the end of the file.
INSTANTIATE_TEST_SUITE_P(
    Files, HostileMacros,
    ::testing::Values(HostileCase{"Short", "tiny", 0}, HostileCase{"NoMarker", std::string(258, 'x'), 0},
                      HostileCase{"HeaderOnly", MacroHeader(), 0},
                      HostileCase{"HalfRecord", MacroHeader() + Enter().substr(0, 5), 0},
                      HostileCase{"UnknownKind", MacroHeader() + std::string("\x0D\0\0\0\0\0\x07\0", 8), 0},
                      HostileCase{"TransferThenEnd", MacroHeader() + Transfer() + RecordBytes(EndRecord()), 0},
                      HostileCase{"ShortTransfer", MacroHeader() + Transfer().substr(0, 100), 0},
                      HostileCase{"AidWithoutEnd", MacroHeader() + Enter(), 1}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
