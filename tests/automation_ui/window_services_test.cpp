// WinHLLAPI window services on a main frame (offscreen): Window Status sets and queries the
// frame, Query Window Coordinates reads its normal-position rectangle, and the window name
// reaches the title; nothing works before Connect Window Services.
#include "automation/ui/hllapi_service.h"

#include "../terminal_ui/frame_fixture.h"

#include <cstdlib>

namespace {

using hllapi::Reply;
using hllapi::Request;

// Each test starts with a shown frame of known geometry and with window services not yet
// connected, so a test that needs them runs function 101 first. Requests go straight to the
// service's server object through Run, Set and Query.
class WindowServicesTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // Set before the service is constructed, so that a lookup of the runtime folder during its
        // start finds the temporary one.
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        service = std::make_unique<CHllapiService>(*frame);
        frame->setGeometry(100, 120, 640, 480);
        frame->show();
        // A failed assertion here keeps the test body from running, so no test works on a frame
        // that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    }
    void TearDown() override
    {
        // The service was built on a reference to the frame, so it has to go before the base class
        // takes the fixture down.
        service.reset();
        FrameTest::TearDown();
    }
    // Sends one request and expects its answer at once; a pending outcome is recorded as a
    // failure, but the reply is still returned. The length comes from the string's size, so
    // embedded NUL bytes count.
    Reply Run(std::uint32_t function, const std::string& data = {})
    {
        Request r;
        r.function = function;
        r.data.assign(data.begin(), data.end());
        r.length = static_cast<std::uint32_t>(data.size());
        HllapiOutcome o = RunHllapiRequest(service->Server(), 1, r);
        EXPECT_FALSE(o.pending);
        return o.reply;
    }
    // Stores the low 16 bits, low byte first: 500 (0x01F4) becomes F4 01. The string must already
    // reach past at + 1, because nothing is appended.
    static void Put16(std::string& s, std::size_t at, std::uint32_t v)
    {
        s[at] = static_cast<char>(v);
        s[at + 1] = static_cast<char>(v >> 8);
    }
    static std::uint32_t Get16(const Reply& r, std::size_t at) { return r.data[at] | r.data[at + 1] << 8; }
    static std::uint32_t Get32(const Reply& r, std::size_t at) { return Get16(r, at) | Get16(r, at + 2) << 16; }
    // A Window Status set request.
    std::int32_t Set(std::uint32_t flags, std::uint32_t x = 0, std::uint32_t y = 0, std::uint32_t cx = 0,
                     std::uint32_t cy = 0, std::uint32_t behind = 0)
    {
        // The request has a fixed 16 bytes: byte 1 is 1 for a set (Query puts 2 or 3 there), the
        // flags start at byte 2, the position at 4, the size at 8 and the z-order value at 12.
        std::string d(16, '\0');
        d[1] = 1;
        Put16(d, 2, flags);
        Put16(d, 4, x);
        Put16(d, 6, y);
        Put16(d, 8, cx);
        Put16(d, 10, cy);
        Put16(d, 12, behind);
        // Put16 drops everything above 16 bits, so the upper half of the 32-bit value needs a
        // second call.
        Put16(d, 14, behind >> 16);
        const std::int32_t code = Run(104, d).code;
        // Lets Qt deliver queued events first, so callers can look at the frame right after Set
        // returns.
        QApplication::processEvents();
        return code;
    }
    // The braces build a two-character string that keeps its leading NUL. Type 2 yields a 16-byte
    // reply, type 3 one of 20 bytes.
    Reply Query(char type) { return Run(104, std::string{'\0', type}); }

    TempDir runtime;
    std::unique_ptr<CHllapiService> service;
};

TEST_F(WindowServicesTest, NothingWorksBeforeConnectWindowServices)
{
    Reply coordinates = Run(103, "x");
    EXPECT_EQ(coordinates.code, 1);
    // A refused query still has the full reply size: the letter from the request, then 16 zero
    // bytes in place of the four coordinates.
    EXPECT_EQ(coordinates.length, 17u);
    ASSERT_EQ(coordinates.data.size(), 17u);
    EXPECT_EQ(coordinates.data[0], 'x');
    EXPECT_EQ(std::count(coordinates.data.begin() + 1, coordinates.data.end(), 0), 16);
    EXPECT_EQ(Set(0x0010), 1);
    EXPECT_TRUE(frame->isVisible());
    // The explicit length of 6 is needed because the text begins with a NUL, where a plain
    // conversion would stop.
    EXPECT_EQ(Run(105, std::string("\0\1Name", 6)).code, 1);
    EXPECT_EQ(Run(102).code, 1);
    EXPECT_EQ(Run(101).code, 0);
    // The first 102 after a connect succeeds and the second is refused, so disconnecting ends the
    // connection for good until the next 101.
    EXPECT_EQ(Run(102).code, 0);
    EXPECT_EQ(Run(102).code, 1);
}

TEST_F(WindowServicesTest, SizeMoveAndQueriesAgree)
{
    ASSERT_EQ(Run(101).code, 0);
    EXPECT_EQ(Set(0x0001, 30, 40, 500, 300), 0);
    Reply status = Query(2);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(status.length, 16u);
    ASSERT_GE(status.data.size(), 12u);
    // The mask covers both the show bit 0x0008 and the hide bit 0x0010, so this also proves that
    // the hide bit is clear.
    EXPECT_EQ(Get16(status, 2) & 0x0018, 0x0008u); // visible
    EXPECT_EQ(Get16(status, 4), 30u);
    EXPECT_EQ(Get16(status, 6), 40u);
    EXPECT_EQ(Get16(status, 8), 500u);
    EXPECT_EQ(Get16(status, 10), 300u);
    Reply coordinates = Run(103, "x");
    EXPECT_EQ(coordinates.code, 0);
    ASSERT_EQ(coordinates.data.size(), 17u);
    EXPECT_EQ(Get32(coordinates, 1), 30u);  // left
    // The rectangle holds edges, not a size: bottom is 40 + 300 = 340 and right is 30 + 500 = 530,
    // with y growing downwards.
    EXPECT_EQ(Get32(coordinates, 5), 340u); // bottom
    EXPECT_EQ(Get32(coordinates, 9), 530u); // right
    EXPECT_EQ(Get32(coordinates, 13), 40u); // top

    // Only the move bit is set, so the zero width and height in this request must be ignored and
    // 500 by 300 must survive.
    EXPECT_EQ(Set(0x0002, 60, 70), 0);
    status = Query(2);
    EXPECT_EQ(Get16(status, 4), 60u);
    EXPECT_EQ(Get16(status, 6), 70u);
    EXPECT_EQ(Get16(status, 8), 500u);
    EXPECT_EQ(Get16(status, 10), 300u);

    Reply extended = Query(3);
    EXPECT_EQ(extended.length, 20u);
    ASSERT_EQ(extended.data.size(), 20u);
    // The longer reply appends the window id as four bytes at offset 16, which is why the id is
    // cut to 32 bits here.
    EXPECT_EQ(Get32(extended, 16), static_cast<std::uint32_t>(frame->winId()));
}

TEST_F(WindowServicesTest, ContradictingRequestsChangeNothing)
{
    ASSERT_EQ(Run(101).code, 0);
    const QRect before = frame->geometry();
    struct Case {
        const char* name;
        std::uint32_t flags, behind;
    };
    // Flags are combined bits: 0x0801 is maximize 0x0800 with size 0x0001, and 0x1400 is restore
    // 0x1000 with minimize 0x0400. Each request also carries a real rectangle, so a half-applied
    // one would show up in the geometry.
    const Case cases[] = {
        {"size and move", 0x0003, 0},      {"size and maximize", 0x0801, 0}, {"move and minimize", 0x0402, 0},
        {"minimize and restore", 0x1400, 0}, {"z-order behind 5", 0x0005, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Set(c.flags, 10, 10, 200, 200, c.behind), 2) << c.name;
        EXPECT_EQ(frame->geometry(), before) << c.name;
        EXPECT_FALSE(frame->isMinimized() || frame->isMaximized()) << c.name;
    }
    EXPECT_EQ(Set(0x0004, 0, 0, 0, 0, 3), 0); // top of the z-order
}

TEST_F(WindowServicesTest, HideShowMinimizeAndRestore)
{
    ASSERT_EQ(Run(101).code, 0);
    EXPECT_EQ(Set(0x0010), 0);
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(Get16(Query(2), 2) & 0x0018, 0x0010u);
    EXPECT_EQ(Set(0x0008), 0);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(Set(0x0400), 0);
    // The window state may change only after Set has returned, so the test polls for up to two
    // seconds before it queries the status.
    EXPECT_TRUE(QTest::qWaitFor([this] { return frame->isMinimized(); }, 2000));
    EXPECT_EQ(Get16(Query(2), 2) & 0x0C00, 0x0400u);
    // Maximizes straight from the minimized state; the masked status below must then hold 0x0800
    // alone, without the earlier 0x0400.
    EXPECT_EQ(Set(0x0800), 0);
    EXPECT_TRUE(QTest::qWaitFor([this] { return frame->isMaximized(); }, 2000));
    EXPECT_EQ(Get16(Query(2), 2) & 0x0C00, 0x0800u);
    EXPECT_EQ(Set(0x1000), 0);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !frame->isMaximized() && !frame->isMinimized(); }, 2000));
    EXPECT_EQ(Get16(Query(2), 2) & 0x0C00, 0u);
}

TEST_F(WindowServicesTest, WindowNameReachesTheTitle)
{
    ASSERT_EQ(Run(101).code, 0);
    EXPECT_EQ(Run(105, std::string("\0\1Payroll", 9)).code, 0);
    EXPECT_TRUE(frame->windowTitle().contains("Payroll")) << frame->windowTitle().toStdString();
    // A 2 in the second byte with no text after it takes the name away again, and the title must
    // follow.
    EXPECT_EQ(Run(105, std::string("\0\2", 2)).code, 0);
    EXPECT_FALSE(frame->windowTitle().contains("Payroll"));
}

} // namespace
