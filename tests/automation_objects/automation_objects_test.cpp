/*
 * Exercises the application, session and screen member tables through which automation reaches the
 * terminal. A test finds a member by name and uses its getter, setter, call or wait, then checks
 * the value read back or the state behind it in Wnd, PS, HostWait or the view. That state is
 * shared between tests, so the fixture resets it afterwards. A setter often accepts a value it
 * then ignores, which is why reading back matters more here than the setter's own result.
 */
#include "automation/automation_members.h"

#include "core/helpers.h"
#include "automation/file_transfer.h"
#include "core/file_names.h"
#include "core/registry.h"
#include "host/session_trace_files.h"
#include "terminal/commands.h"
#include "terminal/host_state.h"
#include "terminal/hot_spots.h"

#include "../keyboard_actions/screen_fixture.h"
#include "../support/null_session.h"
#include "../support/temp_dir.h"

#include <cstdlib>
#include <future>

namespace {

// Renders a table as text, so one comparison covers names, types, order and the read-only mark. A
// property reads "Name:type" with " ro" if it has no setter; a method reads
// "Name(arguments)result", so "PutString(snn)b" takes a string and two numbers.
std::vector<std::string> Describe(const AutoMemberTable& table)
{
    std::vector<std::string> out;
    for (const AutoMember& m : table)
        out.push_back(DescribeMember(m));
    return out;
}

// The lists are compared as a whole: adding, removing, renaming or moving a member fails the test
// until the list here is changed too.
TEST(AutomationSignatures, ApplicationMembersInOrder)
{
    EXPECT_EQ(Describe(ApplicationMembers()),
              (std::vector<std::string>{"FullName:s ro", "Application:o ro", "Name:s ro", "Parent:o", "Visible:b",
                                        "TimeoutValue:i", "ActiveSession:o ro", "Quit()b"}));
}

TEST(AutomationSignatures, SessionMembersInOrder)
{
    EXPECT_EQ(Describe(SessionMembers()),
              (std::vector<std::string>{
                  "Screen:o ro", "Connected:b ro", "Connection:n", "HostCodePage:n", "AnyResource:b", "LUName:s",
                  "ServerName:s", "ModelName:s", "DeviceName:s", "PortNumber:q", "TraceFileName:s", "PhoneNumber:s",
                  "NoActivityTimeout:n", "TN3270E:b", "AutoConnect:b", "TraceFile:b", "KeyboardMap:s", "HostOS:s",
                  "HostFileName:s", "ClientFileName:s", "TransferProgram:s", "TransferTimeout:i",
                  "TransferFieldSize:i", "TransferBlockSize:i", "TransferRecordLength:s",
                  "TransferFixedRecordLength:i", "TransferSpace:s", "TransferIncrement:i",
                  "TransferSpaceAllocation:i", "TransferIssueClear:b", "TransferAsciiEbcdic:b", "TransferCRLF:b",
                  "ExitOnDisconnect:b", "AcceptExtended:b", "EnableBeep:b", "AutoSaveOnExit:b", "HotSpots:b",
                  "HotSpotsFileName:s", "PrnSessPrinterName:s", "PrnSessOrientation:s", "PrnSessCopies:i",
                  "PrnSessPrintToFile:b", "PrnSessPrintToFileName:s", "PrnSessAppendToExistingFile:b",
                  "PrnSessIgnoreInitialFF:b", "PrnSessSendFFAtEndOfJob:b", "PrnSessSendCRLFAtEndOfJob:b",
                  "PrnSessConvertFFtoCRLF:b", "PrnSessTranslateNonTransparent:b", "PrnSessTranslateTransparent:b",
                  "PrnSessEndJobOnEndOfBracket:b", "PrnSessEndJobOnEndOfMedia:b", "PrnSessEndJobOnFormFeed:b",
                  "PrinterName:s", "Copies:i", "PrintToFile:b", "PrintToFileName:s", "Open(s)b", "Connect()b",
                  "Disconnect()b", "DoTransfer(s)b", "SaveSession()b", "SaveSessionAs(s)b", "PlayMacro(s)b",
                  "PrintScreen()b", "PrnSessPA1()b", "PrnSessPA2()b", "PrnSessCancel()b", "PrnSessFormFeed()b"}));
}

TEST(AutomationSignatures, ScreenMembersInOrder)
{
    EXPECT_EQ(Describe(ScreenMembers()),
              (std::vector<std::string>{
                  "Col:n", "Cols:n ro", "Row:n", "Rows:n ro", "Updated:b ro", "FontName:s", "FontStyle:s",
                  "FontSize:n", "AutoAdjustFontSize:b", "AutoAdjustWindowSize:b", "BlinkingCursor:b", "CursorType:s",
                  "BlinkingText:s", "BlinkRate:s", "ToolBar:b", "ColorScheme:s", "StatusBar:b", "GetString(nnn)s",
                  "PutString(snn)b", "MoveTo(nn)b", "MoveRelative(nn)b", "SendKeys(s)b", "WaitForCursor(nn)b",
                  "WaitForCursorMove(nn)b", "WaitForString(snn)b", "WaitForHostQuiet(n)b", "CopySelected()b",
                  "CutSelected()b", "Paste()b", "Select(nnnn)b"}));
}

// The 4 x 10 screen of the key actions, cursor at row 1, column 8.
class AutomationObjectTest : public ScreenTest {
protected:
    // The wait is cancelled before it is shut down, and its time-out goes back to the default
    // because TimeoutValue changes it. The window's callbacks capture locals of the test by
    // reference, so they are dropped before anything can call them again.
    void TearDown() override
    {
        HostWait.Cancel();
        HostWait.Shutdown();
        HostWait.SetTimeout(kDefaultHostTimeoutMs);
        AutoWindow() = {};
        HotSpots() = CHotSpotList();
        ScreenTest::TearDown();
    }
    static const AutoMember& Member(const AutoMemberTable& table, const char* name)
    {
        const AutoMember* m = FindMember(table, name);
        EXPECT_NE(m, nullptr) << name;
        return *m;
    }
    static AutoValue Get(const AutoMemberTable& t, const char* name) { return Member(t, name).get(); }
    static bool Set(const AutoMemberTable& t, const char* name, AutoValue v) { return Member(t, name).set(v); }
    static AutoValue Call(const AutoMemberTable& t, const char* name, AutoArgs a) { return Member(t, name).call(a); }
    // Gives a literal the exact type that AutoValue holds for numbers. Switches use it as well:
    // Connected reads as I(0), not as false.
    static std::int32_t I(std::int32_t v) { return v; }
};

TEST_F(AutomationObjectTest, ReadOnlyMembersHaveNoSetter)
{
    for (const char* name : {"FullName", "Application", "Name", "ActiveSession"})
        EXPECT_TRUE(Member(ApplicationMembers(), name).ReadOnly()) << name;
    // Parent counts as writable although setting it changes nothing: ApplicationValues sets "/x"
    // and still reads "/".
    for (const char* name : {"Parent", "Visible", "TimeoutValue"})
        EXPECT_FALSE(Member(ApplicationMembers(), name).ReadOnly()) << name;
    EXPECT_TRUE(Member(SessionMembers(), "Screen").ReadOnly());
    EXPECT_TRUE(Member(SessionMembers(), "Connected").ReadOnly());
    for (const char* name : {"Cols", "Rows", "Updated"})
        EXPECT_TRUE(Member(ScreenMembers(), name).ReadOnly()) << name;
}

TEST_F(AutomationObjectTest, ApplicationValues)
{
    EXPECT_EQ(Get(ApplicationMembers(), "Name"), AutoValue(std::string("Orvane")));
    EXPECT_EQ(Get(ApplicationMembers(), "ActiveSession"), AutoValue(std::string(kSessionPath)));
    EXPECT_TRUE(Set(ApplicationMembers(), "Parent", std::string("/x")));
    EXPECT_EQ(Get(ApplicationMembers(), "Parent"), AutoValue(std::string("/")));
    bool shown = true;
    AutoWindow().Show = [&](bool show) { shown = show; };
    // A 2 does not count as true here: the window is hidden and Visible reads 0, while 1 shows it.
    EXPECT_TRUE(Set(ApplicationMembers(), "Visible", I(2)));
    EXPECT_FALSE(shown);
    EXPECT_EQ(Get(ApplicationMembers(), "Visible"), AutoValue(I(0)));
    Set(ApplicationMembers(), "Visible", I(1));
    EXPECT_TRUE(shown);
    AutoWindow().Show = nullptr;
}

TEST_F(AutomationObjectTest, TimeoutValueClamps)
{
    const struct {
        // Zero and negative values fall back to 30000, while 1 is kept, so there is no larger
        // minimum.
        std::int32_t set, read;
    } cases[] = {{2000, 2000}, {0, 30000}, {-1, 30000}, {1, 1}};
    for (const auto& c : cases) {
        Set(ApplicationMembers(), "TimeoutValue", c.set);
        EXPECT_EQ(Get(ApplicationMembers(), "TimeoutValue"), AutoValue(c.read)) << c.set;
    }
}

TEST_F(AutomationObjectTest, SessionEnumerationsAndClamps)
{
    const auto& s = SessionMembers();
    // The rows run in order on the same settings, so a value that is ignored reads back as what an
    // earlier row left: port -1 still gives 40000, and the nine characters of "LU0000012" still
    // give the eight set before. Field sizes are held to 2 through 32, so 64 reads 32 and -5 reads
    // 2. HostOS matches in either case and reads back in its listed spelling, but ModelName must
    // match exactly.
    const struct {
        const char* name;
        AutoValue set, read;
    } cases[] = {
        {"TransferFieldSize", I(64), I(32)},
        {"TransferFieldSize", I(4), I(4)},
        {"TransferFieldSize", I(0), I(2)},
        {"TransferFieldSize", I(-5), I(2)},
        {"HostOS", std::string("tso"), std::string("TSO")},
        {"HostOS", std::string("CICS "), std::string("TSO")},
        {"HostOS", std::string("Vm/Cms"), std::string("VM/CMS")},
        {"PrnSessPrintToFile", I(5), I(1)},
        {"PrnSessPrintToFile", I(0), I(0)},
        {"PortNumber", I(40000), I(40000)},
        {"PortNumber", I(-1), I(40000)},
        {"LUName", std::string("LU000001"), std::string("LU000001")},
        {"LUName", std::string("LU0000012"), std::string("LU000001")},
        {"PhoneNumber", std::string("ABC"), std::string("abc")},
        {"ModelName", std::string("IBM 3270 Model 4 (43 x 80)"), std::string("IBM 3270 Model 4 (43 x 80)")},
        {"ModelName", std::string("ibm 3270 model 2 (24 x 80)"), std::string("IBM 3270 Model 4 (43 x 80)")},
        {"TransferRecordLength", std::string("Variable"), std::string("Variable")},
        {"PrnSessOrientation", std::string("landscape"), std::string("Landscape")},
        {"KeyboardMap", std::string("x"), std::string("")},
        {"PrnSessEndJobOnFormFeed", I(0), I(1)},
        {"PrintToFileName", std::string("a.txt"), std::string("a.txt")},
        {"PrintToFileName", std::string(""), std::string("a.txt")},
    };
    for (const auto& c : cases) {
        // The setter reports success for ignored values too, so only the value read back shows
        // whether one was taken.
        EXPECT_TRUE(Set(s, c.name, c.set)) << c.name;
        EXPECT_EQ(Get(s, c.name), c.read) << c.name;
    }
    // The property counts in units of 1024 bytes: the last size set was -5, held to 2, and 2 x
    // 1024 is 2048.
    EXPECT_EQ(Wnd.FileTransfer.StructuredFieldSize, 2048);
}

TEST_F(AutomationObjectTest, ConnectionSetWhileConnectedChangesNothing)
{
    Set(SessionMembers(), "Connection", I(2));
    // The session in use must stay the same object, and the stored connection number must stay 1,
    // since replacing a connected session would cut it off.
    EXPECT_EQ(Session, &session);
    EXPECT_EQ(Wnd.nConnection, 1);
}

TEST_F(AutomationObjectTest, ConnectionSetToAnUnknownValueWhileIdleLeavesNoSession)
{
    Session = new NullSession; // idle: the set replaces it
    // The setter still returns true. The idle session is dropped before the unknown number turns
    // out to have no session of its own, while nConnection keeps the last valid value.
    EXPECT_TRUE(Set(SessionMembers(), "Connection", I(7)));
    EXPECT_EQ(Session, nullptr);
    EXPECT_EQ(Wnd.nConnection, 1);
}

// Administrator switches in a registry of the test's own.
class AutomationPolicyTest : public AutomationObjectTest {
protected:
    void SetUp() override
    {
        AutomationObjectTest::SetUp();
        ::setenv("HOME", (dir.path() / "home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (dir.path() / "config").c_str(), 1);
        ::setenv("ORVANE_MACHINE_CONFIG", (dir.path() / "machine").c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("ORVANE_MACHINE_CONFIG");
        ::unsetenv("XDG_CONFIG_HOME");
        AutomationObjectTest::TearDown();
    }
    // Writes one switch under the local user's policy key; passing 0 for `on` turns it off again.
    // ASSERT_EQ leaves only this helper, so after a failed write the calling test goes on.
    static void Disable(const char* name, std::uint32_t on = 1)
    {
        ASSERT_EQ(WriteRegistryDword(RegRoot::User,
                                     "Software\\Microsoft\\Windows\\CurrentVersion\\Group Policy Objects\\LocalUser\\"
                                     "Software\\Policies\\Quillmark\\Orvane",
                                     name, on),
                  0);
    }
    // Constructed with the fixture, so its path is ready when SetUp points the configuration
    // directories at it.
    TempDir dir;
};

TEST_F(AutomationPolicyTest, TraceFileSetIsRefusedUnderTraceDisable)
{
    Disable("TraceDisable");
    Wnd.bTrace = 1;
    // A policy refusal makes the setter return false, unlike an unsuitable value, which is ignored
    // with true.
    EXPECT_FALSE(Set(SessionMembers(), "TraceFile", I(0)));
    EXPECT_EQ(Wnd.bTrace, 1);
}

// A receive that is let through starts; a send of a missing file fails and records why.
TEST_F(AutomationPolicyTest, DoTransferObeysTheTransferSwitches)
{
    // DoTransfer gives 0 both for a policy refusal and for a failed start. The error id tells them
    // apart: it stays the same when a switch refuses and changes when the start fails.
    const unsigned before = FileTransferErrorId();
    const struct {
        const char* policy;
        const char* direction;
    } cases[] = {{"FileTransferDisable", "Send to host"}, {"FileTransferDisable", "receive"},
                 {"SendFileDisable", "Send to host"}, {"ReceiveFileDisable", "Receive from host"}};
    for (const auto& c : cases) {
        Disable(c.policy, 1);
        EXPECT_EQ(Call(SessionMembers(), "DoTransfer", {std::string(c.direction)}), AutoValue(I(0)))
            << c.policy << " " << c.direction;
        EXPECT_EQ(FileTransferErrorId(), before) << c.policy << " " << c.direction;
        // Switched off before the next row, so that each refusal is due to that row's own switch.
        Disable(c.policy, 0);
    }
    SetText(Wnd.FileTransfer.PcFileName, (dir.path() / "missing.txt").string());
    Disable("SendFileDisable", 1); // receiving is still allowed, sending fails on the missing file
    EXPECT_EQ(Call(SessionMembers(), "DoTransfer", {std::string("send")}), AutoValue(I(0)));
    EXPECT_EQ(Call(SessionMembers(), "DoTransfer", {std::string("receive")}), AutoValue(I(1)));
    // The receive that was let through is still running and would stand in the way of the send
    // below.
    CancelFileTransfer();
    Disable("SendFileDisable", 0);
    // The same 0 as under the switch, but this time the send was tried and the missing file
    // recorded an error.
    EXPECT_EQ(Call(SessionMembers(), "DoTransfer", {std::string("send")}), AutoValue(I(0)));
    EXPECT_NE(FileTransferErrorId(), before);
}

TEST_F(AutomationObjectTest, DoTransferNeedsADirectionWord)
{
    EXPECT_EQ(Call(SessionMembers(), "DoTransfer", {std::string("upload")}), AutoValue(I(0)));
}

TEST_F(AutomationObjectTest, ScreenWordsAndChoices)
{
    const auto& s = ScreenMembers();
    // Words match in either case and read back in lower case. An unknown word is not ignored but
    // selects a default: "bar" gives "underline", "none" gives "regular" and "anything" gives
    // "medium".
    const struct {
        const char* name;
        std::string set, read;
    } cases[] = {
        {"CursorType", "Full Block", "full block"}, {"CursorType", "bar", "underline"},
        {"CursorType", "HALF BLOCK", "half block"}, {"BlinkingText", "Inverse Blink", "inverse blink"},
        {"BlinkingText", "blink", "blink"},         {"BlinkingText", "Inverse", "inverse"},
        {"BlinkingText", "none", "regular"},        {"BlinkRate", "FAST", "fast"},
        {"BlinkRate", "anything", "medium"},        {"FontStyle", "Bold Italic", "bold italic"},
    };
    for (const auto& c : cases) {
        Set(s, c.name, c.set);
        EXPECT_EQ(Get(s, c.name), AutoValue(c.read)) << c.name << " " << c.set;
    }
}

TEST_F(AutomationObjectTest, CursorPropertiesAndMoves)
{
    const auto& s = ScreenMembers();
    EXPECT_EQ(Get(s, "Row"), AutoValue(I(1)));
    EXPECT_EQ(Get(s, "Col"), AutoValue(I(8)));
    Set(s, "Col", I(11)); // outside: ignored
    EXPECT_EQ(Get(s, "Col"), AutoValue(I(8)));
    int crosshairs = 0;
    // Set after the ignored column, so the count below comes from the row change alone.
    view.onMove = [&] { ++crosshairs; };
    Set(s, "Row", I(3));
    // Rows and columns count from 1 and offsets from 0 on ten columns: row 3, column 8 is 2 x 10 +
    // 7 = 27.
    EXPECT_EQ(PS.m_nCursor, 27u);
    EXPECT_EQ(crosshairs, 1);
    EXPECT_TRUE(view.cursorShown);
    // The screen has four rows, so row 5 is refused; MoveTo does not wrap as MoveRelative does.
    EXPECT_EQ(Call(s, "MoveTo", {I(5), I(1)}), AutoValue(I(0)));
    EXPECT_EQ(Call(s, "MoveTo", {I(1), I(8)}), AutoValue(I(1)));
    // Each axis wraps by itself: from column 8, five more make 13, which becomes 3 on the same
    // row. From row 1, one up makes 0, which becomes 4, and column 1 likewise goes to 10.
    const struct {
        std::int32_t row, col, rows, cols, toRow, toCol;
    } moves[] = {
        {1, 8, 0, 5, 1, 3},   // column wrap keeps the row
        {4, 10, 1, 1, 1, 1},  // both wrap
        {1, 1, -1, -1, 4, 10}, // above and left stay on the screen
        {2, 2, 0, 0, 2, 2},
    };
    for (const auto& m : moves) {
        Call(s, "MoveTo", {m.row, m.col});
        EXPECT_EQ(Call(s, "MoveRelative", {m.rows, m.cols}), AutoValue(I(1)));
        EXPECT_EQ(Get(s, "Row"), AutoValue(m.toRow)) << m.row << "," << m.col;
        EXPECT_EQ(Get(s, "Col"), AutoValue(m.toCol)) << m.row << "," << m.col;
    }
}

TEST_F(AutomationObjectTest, GetStringReadsNullsAsBlanksAndStopsAtTheEnd)
{
    const auto& s = ScreenMembers();
    // Offset 39 is the last cell, row 4, column 10, so a request for ten characters from there
    // yields just one.
    Put(39, "Z");
    EXPECT_EQ(Call(s, "GetString", {I(4), I(10), I(10)}), AutoValue(std::string("Z")));
    EXPECT_EQ(Call(s, "GetString", {I(1), I(1), I(7)}), AutoValue(std::string(" USER: ")));
    // A position off the screen and a negative length both give an empty string rather than an
    // error.
    EXPECT_EQ(Call(s, "GetString", {I(0), I(1), I(3)}), AutoValue(std::string()));
    EXPECT_EQ(Call(s, "GetString", {I(1), I(1), I(-3)}), AutoValue(std::string()));
}

TEST_F(AutomationObjectTest, PutStringTypesIntoTheField)
{
    EXPECT_EQ(Call(ScreenMembers(), "PutString", {std::string("ab"), I(1), I(8)}), AutoValue(I(1)));
    EXPECT_EQ(Text(7, 2), "ab");
}

TEST_F(AutomationObjectTest, WaitEdgeCases)
{
    const AutoMember& forString = Member(ScreenMembers(), "WaitForString");
    // An empty string is met at once and so is text already on the screen, while a row of 0 is
    // refused. The return value alone tells these apart, so the callbacks here do nothing.
    EXPECT_EQ(forString.wait({std::string(), I(1), I(1)}, [](bool) {}), HostWaitStart::Met);
    EXPECT_EQ(forString.wait({std::string("X"), I(0), I(1)}, [](bool) {}), HostWaitStart::Refused);
    EXPECT_EQ(forString.wait({std::string("USER:"), I(1), I(2)}, [](bool) {}), HostWaitStart::Met);

    PS.m_nCursor = 9; // row 1, last column
    std::promise<bool> met;
    const AutoMember& move = Member(ScreenMembers(), "WaitForCursorMove");
    ASSERT_EQ(move.wait({I(0), I(1)}, [&](bool ok) { met.set_value(ok); }), HostWaitStart::Armed);
    // The target is fixed when the wait is armed: one column past 10 wraps to 1 and the row stays,
    // so the wait is for row 1, column 1, which is offset 0.
    EXPECT_EQ(HostWait.nRow, 1);
    EXPECT_EQ(HostWait.nCol, 1);
    {
        // The cursor change and the notice to the wait happen under one hold of the host update
        // mutex. The block ends before the test waits, so the lock cannot hold up a callback that
        // runs on another thread.
        MutexLock lock(Wnd.hHostUpdateMutex);
        PS.m_nCursor = 0;
        HostWait.OnHostUpdate();
    }
    auto f = met.get_future();
    // The limit turns a callback that does not come into a failed test instead of a hang.
    ASSERT_EQ(f.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_TRUE(f.get());
}

TEST_F(AutomationObjectTest, MembersCheckThatASessionExists)
{
    // Without a session the calls give 0, the wait is refused instead of armed, and Connected
    // reads 0, so a client can use the members before a session is opened.
    Session = nullptr;
    EXPECT_EQ(Call(ScreenMembers(), "PutString", {std::string("ab"), I(1), I(8)}), AutoValue(I(0)));
    EXPECT_EQ(Call(SessionMembers(), "Connect", {}), AutoValue(I(0)));
    EXPECT_EQ(Member(ScreenMembers(), "WaitForCursor").wait({I(1), I(1)}, [](bool) {}), HostWaitStart::Refused);
    EXPECT_EQ(Get(SessionMembers(), "Connected"), AutoValue(I(0)));
}

TEST_F(AutomationObjectTest, SelectMarksTheRectangleOnAConnectedDisplay)
{
    const auto& s = ScreenMembers();
    // The arguments are row, column, height and width. Row 2, column 3 is offset 12; three rows
    // and eight columns end at row 4, column 10, which is offset 39.
    EXPECT_EQ(Call(s, "Select", {I(2), I(3), I(3), I(8)}), AutoValue(I(1)));
    EXPECT_TRUE(view.marked);
    EXPECT_EQ(view.markFrom, 12u);
    EXPECT_EQ(view.markTo, 39u);
    EXPECT_EQ(view.clears, 1);
    ASSERT_FALSE(view.invalidations.empty());
    EXPECT_TRUE(view.invalidations.back());
    EXPECT_EQ(Wnd.bScreenBitmapValid, 0);

    // The far corner counts as well: from row 2, four rows would end at row 5 of 4, and from
    // column 9, three columns would end at 11 of 10. A height or width of 0 is refused too.
    const struct {
        std::int32_t row, col, rows, cols;
    } outside[] = {{0, 1, 1, 1}, {2, 3, 4, 1}, {1, 9, 1, 3}, {1, 1, 0, 1}, {1, 1, 1, 0}};
    for (const auto& c : outside)
        EXPECT_EQ(Call(s, "Select", {c.row, c.col, c.rows, c.cols}), AutoValue(I(0)))
            << c.row << "," << c.col << " " << c.rows << "x" << c.cols;
    // Still the one clear of the accepted call, so a refused rectangle leaves the earlier
    // selection alone.
    EXPECT_EQ(view.clears, 1);
}

TEST_F(AutomationObjectTest, SelectNeedsAConnectedDisplaySession)
{
    // Covers the 4 x 10 screen exactly, so the rectangle itself gives no cause for refusal and the
    // session's type, state or absence must be the reason.
    const AutoArgs whole = {I(1), I(1), I(4), I(10)};
    Wnd.nSessionType = 1;
    EXPECT_EQ(Call(ScreenMembers(), "Select", whole), AutoValue(I(0)));
    Wnd.nSessionType = 2;
    session.m_nConnectionState = CS_NOT_CONNECTED;
    EXPECT_EQ(Call(ScreenMembers(), "Select", whole), AutoValue(I(0)));
    Session = nullptr;
    EXPECT_EQ(Call(ScreenMembers(), "Select", whole), AutoValue(I(0)));
    EXPECT_FALSE(view.marked);
}

TEST_F(AutomationObjectTest, EditCommandsReachTheWindowsCommandTable)
{
    const struct {
        const char* name;
        unsigned id;
    } cases[] = {{"CopySelected", ID_EDIT_COPY}, {"CutSelected", ID_EDIT_CUT}, {"Paste", ID_EDIT_PASTE}};
    for (const auto& c : cases) {
        // Emptied for each command, so that the single post expected below is its own.
        sink.posts.clear();
        // The call returns 1 once the command is posted to the frame; the copy, cut or paste is
        // not carried out within it.
        EXPECT_EQ(Call(ScreenMembers(), c.name, {}), AutoValue(I(1))) << c.name;
        ASSERT_EQ(sink.posts.size(), 1u) << c.name;
        EXPECT_EQ(sink.posts[0].target, UiTarget::Frame) << c.name;
        EXPECT_EQ(sink.posts[0].msg, unsigned(WM_COMMAND)) << c.name;
    }
}

TEST_F(AutomationObjectTest, HotSpotsLoadTheNamedSetOrChangeNothing)
{
    TempDir dir;
    Wnd.strUserDir = dir.path().string() + "/";
    CHotSpotList saved;
    saved.strSet = "Work";
    saved.defs.resize(2);
    saved.defs[0].Parse("PF1,<Pf1>,0");
    saved.defs[1].Parse("PF10,<Pf10>,0");
    ASSERT_TRUE(saved.Save());
    const auto& s = SessionMembers();

    // Naming a set only stores the name. Nothing is loaded and hot spots stay off until HotSpots
    // is set to 1.
    EXPECT_TRUE(Set(s, "HotSpotsFileName", std::string("Work")));
    EXPECT_EQ(Get(s, "HotSpots"), AutoValue(I(0)));
    EXPECT_TRUE(HotSpots().defs.empty());
    EXPECT_TRUE(Set(s, "HotSpots", I(1)));
    EXPECT_EQ(Get(s, "HotSpots"), AutoValue(I(1)));
    ASSERT_EQ(HotSpots().defs.size(), 2u);
    // PF10 comes first although PF1 was saved first. PF1 is also the beginning of PF10, so the
    // longer text has to be tried before it.
    EXPECT_EQ(HotSpots().defs[0].strText, "PF10");
    EXPECT_EQ(HotSpots().strSet, "Work");
    // The text on the screen has not changed, so a new search for hot spots must be asked for
    // along with the repaint.
    EXPECT_EQ(Wnd.bRescanHotSpots, 1);
    ASSERT_FALSE(view.invalidations.empty());
    EXPECT_TRUE(view.invalidations.back());

    // a missing set leaves the loaded one in use
    EXPECT_TRUE(Set(s, "HotSpotsFileName", std::string("work")));
    // The name set last is read back even though no set was found under it; "work" differs from
    // the saved "Work" in case. The list in use keeps its own name in strSet.
    EXPECT_EQ(Get(s, "HotSpotsFileName"), AutoValue(std::string("work")));
    EXPECT_EQ(Get(s, "HotSpots"), AutoValue(I(1)));
    EXPECT_EQ(HotSpots().strSet, "Work");
    EXPECT_EQ(HotSpots().defs.size(), 2u);

    HotSpots().buttons.resize(1);
    // As with Visible, 2 does not count as on: it switches the hot spots off and clears the stored
    // setting.
    EXPECT_TRUE(Set(s, "HotSpots", I(2)));
    EXPECT_EQ(Get(s, "HotSpots"), AutoValue(I(0)));
    EXPECT_EQ(Wnd.bUseHotSpots, 0);
}

TEST_F(AutomationObjectTest, SaveSessionAsWritesTheFileThatOpenFinds)
{
    TempDir dir;
    dir.Write("Host.dcnf", "[Connection]\r\nHostName=old.host\r\n");
    const auto& s = SessionMembers();
    // Differs from the host name already in Host.dcnf, so finding it there shows that the file was
    // really rewritten.
    ASSERT_TRUE(Set(s, "ServerName", std::string("saved.host")));
    struct Case { const char* given; const char* written; const char* absent; };
    const Case cases[] = {
        {"Host.DCNF", "Host.dcnf", "Host.DCNF"}, // the existing file, whatever the case of its extension
        {"New.DCNF", "New.dcnf", "New.DCNF"},    // a new file gets its extension in lower case
        {"Other.dcnf", "Other.dcnf", "other.dcnf"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Call(s, "SaveSessionAs", {dir.File(c.given)}), AutoValue(I(1))) << c.given;
        EXPECT_NE(dir.Read(c.written).find("HostName=saved.host"), std::string::npos) << c.given;
        // The spelling that must not appear would mean a second file beside the right one. The
        // last row checks that the base name keeps its capital, since only the extension is
        // lowered.
        EXPECT_FALSE(FileExists(dir.File(c.absent))) << c.given;
    }
}

TEST_F(AutomationObjectTest, TraceFileOffRefreshesTheMenuCheck)
{
    int refreshes = 0;
    bool checked = true;
    AutoWindow().RefreshCommands = [&] {
        ++refreshes;
        // The check mark is worked out inside the callback, so this also proves the order: bTrace
        // must be cleared before the refresh, or the menu would be drawn from the old value.
        checked = IsCommandChecked(ID_TRACE, ReadFrameState(Wnd, ReadHostSnapshot()));
    };
    Wnd.bTrace = 1;
    EXPECT_TRUE(Set(SessionMembers(), "TraceFile", I(0)));
    EXPECT_EQ(Get(SessionMembers(), "TraceFile"), AutoValue(I(0)));
    EXPECT_EQ(refreshes, 1);
    EXPECT_FALSE(checked);
}

TEST_F(AutomationObjectTest, BlinkMembersRestartTheViewTimers)
{
    const auto& s = ScreenMembers();
    // A fixed blink time makes the cursor timer predictable; the expected period is derived from
    // the same 1060 by CursorBlinkPhase.
    AutoWindow().CaretBlinkTime = [] { return 1060; };
    // Gives the period of the first view timer started with this id, or -1 if none was. Starts
    // pile up in the sink, so it must be emptied before checking that a change starts no timer.
    auto started = [&](unsigned id) {
        for (const auto& t : sink.timers)
            if (t.target == UiTarget::View && t.id == id)
                return std::int64_t(t.ms);
        return std::int64_t(-1);
    };
    Set(s, "BlinkingCursor", I(1));
    EXPECT_EQ(started(IDT_CURSOR_BLINK), CursorBlinkPhase(1060));
    EXPECT_EQ(Wnd.bModified, 1);
    sink.timers.clear();
    // Switching the blinking off must not start the timer again.
    Set(s, "BlinkingCursor", I(0));
    EXPECT_EQ(started(IDT_CURSOR_BLINK), -1);

    // Marks blinking text as present, so there is something on the screen for the text timer to
    // serve when the rate changes.
    PS.m_bBlinkPresent = 1;
    Set(s, "BlinkRate", std::string("fast"));
    EXPECT_EQ(started(IDT_TEXT_BLINK), GetBlinkPeriod());
    sink.timers.clear();
    Set(s, "BlinkRate", std::string("FAST")); // unchanged: the timer is left alone
    EXPECT_EQ(started(IDT_TEXT_BLINK), -1);

    // Begins in the opposite phase, so that the 1 expected below can only come from the setter,
    // which also asks for one repaint.
    PS.m_bBlinkPhase = 0;
    view.invalidations.clear();
    Set(s, "BlinkingText", std::string("Inverse"));
    EXPECT_EQ(PS.m_bBlinkPhase, 1);
    ASSERT_EQ(view.invalidations.size(), 1u);
    EXPECT_TRUE(view.invalidations[0]);
}

TEST_F(AutomationObjectTest, FontAndSchemeMembersApplyToTheView)
{
    int fonts = 0, schemes = 0;
    AutoWindow().ApplyFont = [&] { ++fonts; };
    AutoWindow().ApplyColorScheme = [&] { ++schemes; };
    const auto& s = ScreenMembers();
    Set(s, "FontName", std::string("DejaVu Sans Mono"));
    Set(s, "FontName", std::string(40, 'x')); // longer than a face name: ignored
    EXPECT_EQ(Get(s, "FontName"), AutoValue(std::string("DejaVu Sans Mono")));
    Set(s, "FontSize", I(12));
    // 12 points at 72 to the inch are 12 x 96 / 72 = 16 pixels. FontSize converts back and so
    // reads 12 again.
    EXPECT_EQ(Wnd.nCharHeight, 16); // the cell's pixel height at 96 dots an inch
    EXPECT_EQ(Get(s, "FontSize"), AutoValue(I(12)));
    Set(s, "FontSize", I(0)); // ignored
    EXPECT_EQ(Wnd.nCharHeight, 16);
    Set(s, "AutoAdjustFontSize", I(1));
    // The name, the size of 12 and the automatic adjustment each apply the font once; the overlong
    // name and the size of 0 do not reach the view.
    EXPECT_EQ(fonts, 3);
    Set(s, "ColorScheme", std::string("Night"));
    EXPECT_EQ(Get(s, "ColorScheme"), AutoValue(std::string("Night")));
    EXPECT_EQ(schemes, 1);
}

} // namespace
