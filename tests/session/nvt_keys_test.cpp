/*
 * Checks what keyboard input becomes on an NVT connection. A table test calls AnsiKeySequence
 * directly, while the session tests script a fake host with the sends and expectations it must
 * see, connect to it and send keys. The script has to be complete before the host starts, and
 * Finish then reports whether the exchange went as scripted. The same keys are framed differently
 * in TN3270E and in plain Telnet, which is why both modes have a test. The last test watches the
 * screen lock while answers go out.
 */
#include "host/nvt_keys.h"
#include "session_fixture.h"
#include "terminal/virtual_keys.h"

#include <atomic>
#include <thread>

using namespace fakehost;

namespace {

struct KeyCase {
    unsigned vk;
    int modifier;
    const char* sequence;
};

class NvtKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(NvtKeys, SendTheirSequence)
{
    EXPECT_EQ(AnsiKeySequence(GetParam().vk, GetParam().modifier), GetParam().sequence);
}

// Function keys run through the alphabet: F1 is M, so F12, eleven further, is X. Shifted keys
// start at Y and go on from Z to lower-case a, which makes shifted F6 d and shifted F12 j. An
// empty string means the key has no sequence here.
INSTANTIATE_TEST_SUITE_P(
    Table, NvtKeys,
    ::testing::Values(KeyCase{VK_UP, 0, "\x1b[A"}, KeyCase{VK_DOWN, kNvtShift, "\x1b[B"}, KeyCase{VK_RIGHT, 0, "\x1b[C"},
                      KeyCase{VK_LEFT, 0, "\x1b[D"}, KeyCase{VK_HOME, 0, "\x1b[H"}, KeyCase{VK_END, 0, "\x1b[F"},
                      KeyCase{VK_PRIOR, 0, "\x1b[I"}, KeyCase{VK_NEXT, 0, "\x1b[G"}, KeyCase{VK_INSERT, 0, "\x1b[L"},
                      KeyCase{VK_DELETE, kNvtShift, "\x7f"}, KeyCase{VK_F1, 0, "\x1b[M"},
                      KeyCase{VK_F1, kNvtShift, "\x1b[Y"}, KeyCase{VK_F1 + 11, 0, "\x1b[X"},
                      KeyCase{VK_F1 + 11, kNvtShift, "\x1b[j"}, KeyCase{VK_F1 + 5, kNvtShift, "\x1b[d"},
                      KeyCase{VK_PAUSE, 0, "\x13"}, KeyCase{VK_SCROLL, 0, "\x0f"}, KeyCase{VK_RETURN, 0, ""},
                      KeyCase{VK_F13, 0, ""}));

using NvtSending = SessionTest;

TEST_F(NvtSending, KeysInTn3270eNvtModeAreWholeNvtDataRecords)
{
    Wnd.bTN3270E = 1;
    FakeTn3270Host host;
    Tn3270eNegotiation(host, "IBM-3278-2-E", "LU01", Raw({0, 1, 3, 4}), Raw({0}));
    // The five leading bytes are the TN3270E header, with data type 5 for NVT data, and 0xFF 0xEF
    // is the Telnet end-of-record mark. Three sends must give three records, and backspace goes
    // out as 0x7F.
    host.Send(Raw({5, 0, 0, 0, 0, 'l', 'o', 'g', 'i', 'n', ':', ' ', 0xFF, 0xEF}))
        .ExpectRecord(Raw({5, 0, 0, 0, 0, 0x1B, '[', 'A'}))
        .ExpectRecord(Raw({5, 0, 0, 0, 0, 0xFF}))
        .ExpectRecord(Raw({5, 0, 0, 0, 0, 0x7F}));
    host.Start();
    ASSERT_TRUE(Connect(host.Port()));
    // Received text is applied on another thread, so the row can be read only after the screen
    // count has risen.
    ASSERT_TRUE(screens.WaitFor(1));
    EXPECT_EQ(RowText(0).substr(0, 7), "login: ");
    EXPECT_TRUE(Session->IsNVT(true));
    SendANSIKey(VK_UP, 0);
    SendANSIChar('\xFF');
    SendANSIChar('\b');
    std::string error;
    EXPECT_TRUE(host.Finish(&error)) << error;
}

TEST_F(NvtSending, PlainTelnetKeysAreRawWithIacDoubled)
{
    FakeTn3270Host host;
    host.Send(Raw({'H', 'i', '\r', '\n'})).Expect(Raw({'x', 0xFF, 0xFF, 0x1B, '[', 'M'}));
    host.Start();
    ASSERT_TRUE(Connect(host.Port()));
    EXPECT_TRUE(Session->IsNVT(false));
    SendANSIChar('x');
    SendANSIChar('\xFF');
    SendANSIKey(VK_F1, 0);
    std::string error;
    EXPECT_TRUE(host.Finish(&error)) << error;
}

} // namespace

namespace {

// Notes, for every send, whether another thread could take the screen lock meanwhile.
class ScreenLockProbe : public ISessionTrace {
public:
    void Sent(const std::uint8_t*, std::size_t) override
    {
        bool free = false;
        // The attempt needs a thread of its own: if the sending thread held the lock, its own
        // try_lock would not show that others are shut out. The join makes the plain bool readable
        // afterwards.
        std::thread([&] {
            free = Wnd.hPaintMutex->try_lock();
            if (free)
                Wnd.hPaintMutex->unlock();
        }).join();
        heldDuringSend = heldDuringSend || !free;
    }
    void Received(const std::uint8_t*, std::size_t) override {}
    void SessionInfo(const std::uint8_t*, std::size_t) override {}
    std::atomic<bool> heldDuringSend{false};
};

TEST_F(NvtSending, DeviceAttributeRequestsAreAnswered)
{
    ScreenLockProbe probe;
    SetSessionTrace(&probe);
    FakeTn3270Host host;
    // Parameter 0 is answered with a report starting with 2, a missing parameter with one starting
    // with 3, so the two requests must not be treated alike.
    const std::string first = "\x1b[2;1;1;128;128;1;0x", other = "\x1b[3;1;1;128;128;1;0x";
    host.Send(Raw({0x1B, '[', '0', 'x'}))
        .Expect(Bytes(first.begin(), first.end()))
        .Send(Raw({0x1B, '[', 'x'}))
        .Expect(Bytes(other.begin(), other.end()));
    host.Start();
    ASSERT_TRUE(Connect(host.Port()));
    std::string error;
    EXPECT_TRUE(host.Finish(&error)) << error;
    EXPECT_GE(sink.CountPosts(0x0400 + 16, 0), 1) << "NVT text asks the view to repaint";
    SetSessionTrace(nullptr);
    EXPECT_FALSE(probe.heldDuringSend) << "the answer waits on the network without the screen lock";
}

} // namespace
