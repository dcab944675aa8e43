/*
 * Checks the function that writes the connection text into the status bar, by its trace lines and
 * by the pane text. It takes no arguments and works from global state, so each test first arranges
 * the session, the window handles and the session type, and then calls it. The early exits are
 * told apart by which trace lines appear and by whether the pane was left alone.
 */
#include "terminal/status_bar.h"

#include "platform/string_table.h"

#include "../core/audit_log_fixture.h"
#include "../terminal_ui/fake_session.h"

#include <cstdio>
#include <memory>

namespace {

constexpr const char* kEntering = "Entering CStatusBarTools::StatusBar_Connection()...";
constexpr const char* kCheckConnection = "CStatusBarTools::StatusBar_Connection(): check for connection...";
constexpr const char* kCheckType = "CStatusBarTools::StatusBar_Connection(): check for SessionType...";
constexpr const char* kExiting = "Exiting CStatusBarTools::StatusBar_Connection()...";

class StatusBarConnection : public TracingTest {
protected:
    void TearDown() override
    {
        // The handles point at members of this fixture, so they are cleared before it is
        // destroyed. The base TearDown must be called explicitly, since this override replaces it.
        Wnd.hWnd = Wnd.hWndStatusBar = nullptr;
        TracingTest::TearDown();
    }
    int m_window = 0, m_bar = 0;
};

bool Logged(const std::string& log, const std::string& line) { return log.find(line) != std::string::npos; }

TEST_F(StatusBarConnection, TracesEachStepAndNamesWhatIsMissing)
{
    struct Case {
        bool session, window, bar;
        const char* stop; // the line that ends the call early, nullptr when it runs through
    };
    // Each of the first three rows takes away one requirement and names the line that ends the
    // call. The later trace lines must then be absent, not only the stop line present.
    const Case cases[] = {
        {false, true, true, "CStatusBarTools::StatusBar_Connection():Session == NULL"},
        {true, false, true, "CStatusBarTools::StatusBar_Connection():IsWindow(Wnd.hWnd) == 0"},
        {true, true, false, "CStatusBarTools::StatusBar_Connection():Wnd.hWndStatusBar == NULL"},
        {true, true, true, nullptr},
    };
    for (const Case& c : cases) {
        CloseAuditFile();
        // Removes the log of the previous case, whose lines could otherwise satisfy this one. A
        // missing file makes remove fail, which does no harm here.
        std::remove(LogPath().c_str());
        OpenAuditFile("orvane.dbg");
        // A marker text: if it is still there afterwards, the early exit did not touch the pane.
        SetStatusPaneText(kPaneConnection, "before");
        // The session is not passed to the call; whether one exists is all that differs. It is
        // destroyed at the end of each pass, so the next row starts without it.
        std::unique_ptr<FakeSession> session = c.session ? std::make_unique<FakeSession>() : nullptr;
        if (session)
            session->m_nConnectionState = CS_NOT_CONNECTED;
        Wnd.hWnd = c.window ? &m_window : nullptr;
        Wnd.hWndStatusBar = c.bar ? &m_bar : nullptr;
        Wnd.nSessionType = 2;

        CStatusBarTools::StatusBar_Connection();

        CloseAuditFile();
        const std::string log = ReadLog();
        EXPECT_TRUE(Logged(log, kEntering)) << log;
        EXPECT_EQ(Logged(log, kCheckConnection), c.stop == nullptr) << log;
        EXPECT_EQ(Logged(log, kCheckType), c.stop == nullptr) << log;
        EXPECT_EQ(Logged(log, kExiting), c.stop == nullptr) << log;
        if (c.stop) {
            EXPECT_TRUE(Logged(log, c.stop)) << log;
            EXPECT_EQ(StatusPaneText(kPaneConnection), "before");
        } else {
            EXPECT_EQ(StatusPaneText(kPaneConnection), *LoadResString(IDS_NOT_CONNECTED));
        }
    }
}

// "Printer idle" is the text of a printer session; a display session has its own.
TEST_F(StatusBarConnection, NotConnectedTextFollowsTheSessionType)
{
    OpenAuditFile("orvane.dbg");
    FakeSession session;
    session.m_nConnectionState = CS_NOT_CONNECTED;
    Wnd.hWnd = &m_window;
    Wnd.hWndStatusBar = &m_bar;
    // Only type 2 gets the display text; 0 and 1 both get the printer text.
    const std::pair<int, unsigned> cases[] = {{2, IDS_NOT_CONNECTED}, {1, IDS_PRINTER_IDLE}, {0, IDS_PRINTER_IDLE}};
    for (auto [type, id] : cases) {
        Wnd.nSessionType = type;
        CStatusBarTools::StatusBar_Connection();
        EXPECT_EQ(StatusPaneText(kPaneConnection), *LoadResString(id)) << type;
    }
    // If both ids had the same text, the loop above would pass whichever one was chosen.
    EXPECT_NE(*LoadResString(IDS_NOT_CONNECTED), *LoadResString(IDS_PRINTER_IDLE));
}

TEST_F(StatusBarConnection, WritesNothingToTheLogWithoutTracing)
{
    OpenAuditFile("orvane.dbg");
    // The file is already open, so the silence must come from this flag and not from a missing
    // log.
    Wnd.bTrace = 0;
    FakeSession session;
    Wnd.hWnd = &m_window;
    Wnd.hWndStatusBar = &m_bar;
    CStatusBarTools::StatusBar_Connection();
    CloseAuditFile();
    EXPECT_FALSE(Logged(ReadLog(), "StatusBar_Connection"));
    // Switching tracing off must not skip the work itself: the pane still receives the session's
    // text.
    EXPECT_EQ(StatusPaneText(kPaneConnection), session.GetStatusText());
}

} // namespace
