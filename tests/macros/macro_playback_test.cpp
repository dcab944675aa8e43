#include "../session/session_fixture.h"
#include "macro_fixture.h"

#include "automation/macro_player.h"
#include "automation/macro_recorder.h"
#include "automation/macro_ui.h"

#include <cstring>

#include <atomic>

using namespace fakehost;

namespace {

const Bytes kEor = Raw({0xFF, 0xEF});
const Bytes kRestoreWrite = Raw({0xF1, 0xC2, 0xFF, 0xEF}); // Write, WCC keyboard restore

Bytes Cat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Screens for the fixture, and the AID count for the player.
class MacroHooks : public ScreenCounter {
public:
    void MacroAidKeySent() override { ::MacroAidKeySent(); }
};

// Counts the blocks the client sends.
class SendCounter : public ISessionTrace {
public:
    std::atomic<int> sent{0};
    void Sent(const std::uint8_t*, std::size_t) override { ++sent; }
    void Received(const std::uint8_t*, std::size_t) override {}
    void SessionInfo(const std::uint8_t*, std::size_t) override {}
};

class MacroPlayback : public SessionTest {
protected:
    MacroHooks hooks;
    SendCounter sends;

    void SetUp() override
    {
        SessionTest::SetUp();
        SetDataStreamHooks(&hooks);
        SetSessionTrace(&sends);
        UseMacroFolders(dir);
        Wnd.nUnlockDelay = 0;
    }
    void TearDown() override
    {
        StopMacro();
        SetSessionTrace(nullptr);
        SessionTest::TearDown();
    }
    // The frame's step messages and the play-step timer, as a loop of steps.
    void PlayFor(int ms)
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (Wnd.bMacroPlaying && std::chrono::steady_clock::now() < until) {
            PlayMacroStep();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    void ConnectTo(FakeTn3270Host& host)
    {
        ASSERT_TRUE(Connect(host.Port()));
        ASSERT_TRUE(hooks.WaitFor(1));
        ASSERT_TRUE(WaitUntil([] { return Wnd.nKeyboardLock == 0; }));
    }
};

const MacroRecord kEnter = KeyRecord('\r', 0, 0, 0, false);
const MacroRecord kPf3 = KeyRecord(0x72, 0, 0x3D, 1, true);

TEST_F(MacroPlayback, AidWaitsForTheRestoresTheRecordingCounted)
{
    FakeTn3270Host host;
    PlainNegotiation(host, "IBM-3278-2");
    host.Send(Cat(LogonScreen("MACRO"), kEor)).ReadRecords(1).Send(kRestoreWrite).Hold().Send(kRestoreWrite).ReadRecords(1);
    host.Start();
    ConnectTo(host);
    dir.Write("Macros/Logon.mac", MacroOf({kEnter, ResetsRecord(2), kPf3, EndRecord()}));

    const int before = sends.sent;
    ASSERT_TRUE(StartMacroByName("Logon"));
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
    EXPECT_EQ(records[0][0], 0x7D);
    EXPECT_EQ(records[1][0], 0xF3);
}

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
    EXPECT_EQ(files, std::vector<std::string>{"Bad.mac"});
    std::string error;
    EXPECT_TRUE(host.Finish(&error)) << error;
}

std::string Transfer()
{
    FileTransferBlock b;
    std::memset(&b, 0x41, sizeof b);
    b.StructuredFieldSize = -1;
    return FileTransferRecordBytes(b);
}

std::string Enter() { return RecordBytes(KeyRecord('\r', 0, 0, 0, false)); }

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
