/*
 * Plays hand-made trace files through CTracePlayback as if they were a host session. Open writes
 * the bytes to a file and connects, which checks the version and connection records at the front;
 * each Step then acts as an AID key press that moves playback on to the next received data. The
 * tests check the resulting screen, status text and keyboard lock, and how damaged files end: a
 * bad header refuses the connection with a message box, while a bad record later on ends the
 * stepping quietly.
 */
#include "tests/session/session_fixture.h"

#include "core/format_text.h"
#include "host/inbound_3270.h"
#include "host/trace_format.h"
#include "host/trace_playback.h"
#include "platform/string_table.h"
#include "terminal/messages.h"
#include "terminal/status_bar.h"

using namespace fakehost;

namespace {

std::string Text(unsigned id) { return LoadResString(id).value_or("<missing " + std::to_string(id) + ">"); }

std::string Record(std::uint32_t type, const Bytes& data)
{
    const auto r = TraceRecordBytes(type, data.data(), data.size());
    return std::string(r.begin(), r.end());
}

std::string Header(std::uint32_t connection = 1)
{
    // The last element of kTraceVersionText is not part of the record. The connection number goes
    // into the low byte of a four-byte value, so it must stay below 256.
    return Record(TRACE_VERSION, Bytes(std::begin(kTraceVersionText), std::end(kTraceVersionText) - 1)) +
           Record(TRACE_CONNECTION, Raw({int(connection), 0, 0, 0}));
}

// The server's side of a plain TN3270 negotiation as the client receives it.
const Bytes kAgreed = Raw({0xFF, 0xFD, 0x00, 0xFF, 0xFB, 0x00, 0xFF, 0xFD, 0x19, 0xFF, 0xFB, 0x19});

Bytes Screen(std::uint8_t command, const std::string& text)
{
    // The order 0x11 with address 0x40 0x40 sets the buffer position to 0, which is why the tests
    // find the text at the start of row 0. The closing 0xFF 0xEF is the Telnet end-of-record mark.
    Bytes s = Raw({command, 0xC3, 0x11, 0x40, 0x40});
    Bytes t = Ebcdic(text);
    s.insert(s.end(), t.begin(), t.end());
    s.push_back(0xFF);
    s.push_back(0xEF);
    return s;
}

class PlaybackTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        // The base fixture's session has to go first, because Open puts a playback session in its
        // place.
        DestroySession();
        Wnd.nConnection = 2;
    }
    bool Open(const std::string& bytes)
    {
        SetText(Wnd.szTraceFileName, dir.Write("t.trc", bytes));
        Session = new CTracePlayback;
        return ConnectSession();
    }
    void Step()
    {
        // ReadModified runs under the host update mutex, as it does for a real key press.
        MutexLock hostUpdate(Wnd.hHostUpdateMutex);
        PS.ReadModified(AID_ENTER, false);
    }
};

TEST_F(PlaybackTest, StepsOverLongSentRecordsAndEndsWithItsMessage)
{
    const std::string last = Record(TRACE_RECV, Screen(0xF5, "SECOND"));
    // The sent record of 10000 bytes is far over the 4096 that a received record may have, so
    // playback has to pass over it by its length.
    const std::string file = Header() + Record(TRACE_RECV, kAgreed) + Record(TRACE_SEND, Bytes(10000, 0x40)) +
                             Record(TRACE_SESSION_INFO, Bytes(42, 'M')) + Record(TRACE_RECV, Screen(0xF5, "FIRST")) + last;
    int statusBar = 0;
    // The address of a local serves as the non-null handle; it is cleared again below, before the
    // local goes away.
    Wnd.hWndStatusBar = &statusBar;
    ASSERT_TRUE(Open(file));
    EXPECT_EQ(Session->m_nSessionState, SS_LU_LU);
    Step();
    Step();
    EXPECT_EQ(RowText(0).substr(0, 5), "FIRST");
    // The position counts from the start of the file, record headers included. Two steps take in
    // the negotiation, the two skipped records and FIRST, so only the last record is left.
    const std::string position = std::to_string(file.size() - last.size()) + " bytes read";
    EXPECT_EQ(Session->GetStatusText(), Text(10921) + position);
    EXPECT_EQ(StatusPaneText(kPaneConnection), position);
    Wnd.hWndStatusBar = nullptr;
    Step();
    EXPECT_EQ(RowText(0).substr(0, 6), "SECOND");
    // This step finds no more data: the message changes, but the last screen stays and the
    // keyboard is free.
    Step();
    EXPECT_EQ(Session->GetStatusText(), Text(10919));
    EXPECT_EQ(Wnd.nKeyboardLock, 0);
    EXPECT_EQ(RowText(0).substr(0, 6), "SECOND");
    EXPECT_EQ(Wnd.nLastAid, AID_NONE) << "playback keeps LastAID";
}

TEST_F(PlaybackTest, GeometryRecordsSetTheScreenSize)
{
    // Five values of four bytes: flag 0, then 24 by 80 and the alternate 27 by 132. Erase/Write
    // Alternate, 0x7E, in the next record switches to the second size, so the geometry has to be
    // applied before it.
    const Bytes geometry = Raw({0, 0, 0, 0, 24, 0, 0, 0, 80, 0, 0, 0, 27, 0, 0, 0, 132, 0, 0, 0});
    ASSERT_TRUE(Open(Header() + Record(TRACE_RECV, kAgreed) + Record(TRACE_GEOMETRY, geometry) +
                     Record(TRACE_RECV, Screen(0x7E, "WIDE"))));
    Step();
    Step();
    MutexLock screen(Wnd.hPaintMutex);
    EXPECT_EQ(PS.m_nRows, 27u);
    EXPECT_EQ(PS.m_nCols, 132u);
}

struct BadCase {
    const char* name;
    std::string tail; // after a good header and the negotiation
};

class BadRecord : public PlaybackTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadRecord, EndsTheSteppingLikeTheEndOfTheFile)
{
    ASSERT_TRUE(Open(Header() + Record(TRACE_RECV, kAgreed) + GetParam().tail));
    Step();
    Step();
    EXPECT_EQ(Session->GetStatusText(), Text(10919));
    EXPECT_EQ(Wnd.nKeyboardLock, 0);
    // One post for each step, the one that hits the bad record included.
    EXPECT_EQ(sink.CountPosts(WMU_MACRO_STEP, 0), 2);
}

// TooLong is one byte over the limit of 4096. The explicit lengths keep the zero bytes of the
// literals, and "abc" stands apart because its letters are hex digits and would join the escape
// before them. ShortGeometry keeps 8 header bytes and 12 of the 20 data bytes.
INSTANTIATE_TEST_SUITE_P(
    Files, BadRecord,
    ::testing::Values(BadCase{"TooLong", Record(TRACE_RECV, Bytes(4097, 0x40))}, BadCase{"Empty", Record(TRACE_RECV, {})},
                      BadCase{"LengthPastTheEnd", std::string("\x03\0\0\0\xFF\xFF\xFF\x7F", 8) + "abc"},
                      BadCase{"SkipPastTheEnd", std::string("\x02\0\0\0\xFF\xFF\xFF\xFF", 8)},
                      BadCase{"ShortHeader", std::string("\x03\0\0", 3)},
                      BadCase{"ShortGeometry", Record(TRACE_GEOMETRY, Bytes(20, 1)).substr(0, 20)}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* name;
    std::string file;
    // String id of the expected box; 10917 also tells the test to leave the file unwritten.
    unsigned box;
};

class RefusedFile : public PlaybackTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedFile, ShowsItsBoxAndLeavesTheSessionNotConnected)
{
    const auto& c = GetParam();
    Session = new CTracePlayback;
    SetText(Wnd.szTraceFileName, c.box == 10917 ? dir.File("missing.trc") : dir.Write("t.trc", c.file));
    EXPECT_FALSE(ConnectSession());
    ASSERT_EQ(sink.Boxes().size(), 1u);
    EXPECT_EQ(sink.Boxes()[0], FormatText(Text(c.box), {FormatArg(std::string(Wnd.szTraceFileName))}));
    EXPECT_EQ(Session->m_nConnectionState, CS_NOT_CONNECTED);
}

// NotATrace holds a good header, but behind another record, so the version has to come first.
// ShortConnection loses 2 of the 4 bytes its last record declares.
INSTANTIATE_TEST_SUITE_P(
    Files, RefusedFile,
    ::testing::Values(RefusedCase{"Missing", "", 10917},
                      RefusedCase{"NotATrace", Record(TRACE_RECV, Raw({1})) + Header(), 10922},
                      RefusedCase{"OtherProgram", Record(TRACE_VERSION, Ebcdic("OTHER")) + Record(TRACE_CONNECTION, Raw({1, 0, 0, 0})), 10922},
                      RefusedCase{"UnknownTransport", Header(7), 10922},
                      RefusedCase{"SnaWithoutItsSession", Header(0), 10922},
                      RefusedCase{"ShortConnection", Header().substr(0, Header().size() - 2), 10922}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
