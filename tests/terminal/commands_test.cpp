/*
 * Checks the command table, which decides whether a command is enabled or checked, against frame
 * states and policy switches. A fake policy reads a global set of disabled codes that tests fill
 * and the fixture empties afterwards. Some tests sweep the whole table over 64 generated states,
 * so new entries are covered without a new test; others pin single rules with small tables. The
 * last suite checks how a frame state is built from the window record, the host snapshot and the
 * facts the window supplies itself.
 */
#include "terminal/commands.h"

#include "core/wnd_data.h"
#include "terminal/host_state.h"

#include <gtest/gtest.h>
#include <set>

namespace {

std::set<int> g_disabled;
// True means disabled, so an empty set permits every code.
bool FakePolicy(int code) { return g_disabled.count(code) != 0; }

// A spread of states that together make every rule both true and false somewhere.
std::vector<FrameState> SampleStates()
{
    // Each state is derived from a six-bit number, with bits shared between fields to keep the
    // count at 64. For bits = 20 (16 + 4), connectionState is 2, sessionState 4 and printJobState
    // 2, and clipboardHasText and helpAvailable are true, while sessionType stays 2 because bits &
    // 40 is 0.
    std::vector<FrameState> states;
    for (int bits = 0; bits < 64; ++bits) {
        FrameState s;
        s.sessionLoaded = bits & 1;
        s.hasSession = bits & 2;
        // Bit 4 takes precedence over bit 8: 12 gives 2, 8 gives 1, and 0 gives 0.
        s.connectionState = (bits & 4) ? 2 : ((bits & 8) ? 1 : 0);
        s.sessionState = (bits & 16) ? 4 : 3;
        s.macroRecording = bits & 32;
        // Comparing with the full mask requires both bits. A plain bits & 3 would be true with
        // only one of them set.
        s.macroPlaying = (bits & 3) == 3;
        s.selectionMarked = bits & 8;
        s.clipboardHasText = bits & 16;
        s.printerInstance = (bits & 48) == 48;
        s.sessionType = (bits & 40) == 40 ? 1 : 2;
        s.printJobState = (bits & 20) == 20 ? 2 : 0;
        s.printToFile = (bits & 12) == 12;
        s.disconnecting = (bits & 6) == 6;
        s.connecting = (bits & 9) == 9;
        s.helpAvailable = bits & 4;
        s.ftpClientConfigured = bits & 1;
        states.push_back(s);
    }
    return states;
}

class CommandTableTest : public ::testing::Test {
protected:
    // The set is global, so a switch left in it would disable commands in whichever test runs
    // next.
    void TearDown() override { g_disabled.clear(); }
};

TEST_F(CommandTableTest, PolicySwitchDisablesEveryGuardedCommandInEveryState)
{
    for (const CommandInfo& c : CommandTable()) {
        // Commands without a policy code have no switch that could disable them, so there is
        // nothing to check here.
        if (c.policy == kNoPolicy)
            continue;
        // Assignment replaces the set, so exactly one switch is off at a time and the result can
        // be put down to it.
        g_disabled = {c.policy};
        for (const FrameState& s : SampleStates())
            EXPECT_FALSE(IsCommandEnabled(c.id, s, FakePolicy)) << c.id;
    }
}

TEST_F(CommandTableTest, WithSwitchesClearItemFollowsItsRule)
{
    for (const CommandInfo& c : CommandTable()) {
        // Catches a rule that no sampled state satisfies, which would otherwise pass by comparing
        // false with false 64 times. A new rule that needs a combination not sampled fails here
        // until SampleStates produces it.
        bool sawEnabled = false;
        for (const FrameState& s : SampleStates()) {
            const bool enabled = IsCommandEnabled(c.id, s, FakePolicy);
            // With no switch set, the lookup must return the bare rule's answer and add no
            // condition of its own.
            EXPECT_EQ(enabled, c.enabled(s, FakePolicy)) << c.id;
            sawEnabled |= enabled;
        }
        EXPECT_TRUE(sawEnabled) << c.id << " is never enabled";
    }
}

TEST_F(CommandTableTest, OneCodePerCommandIsTheHandlersCode)
{
    struct Case {
        unsigned id;
        int code;      // the switch that guards it
        int otherCode; // a neighbour's switch that must not
    };
    const Case cases[] = {
        {ID_TRANSFER_SETTINGS, 403, 400}, {ID_PRINTER_PA1, 1000, 900}, {ID_PRINTER_PA2, 1001, 901},
        {ID_CONNECT_BUTTON, 350, 351},    {ID_PLAY_BUTTON, 600, 601},  {ID_RECORD_BUTTON, 602, 603},
    };
    // One state in which all six commands are enabled. Without that starting point, a later false
    // could come from the state and not from the switch.
    FrameState s;
    s.sessionLoaded = s.hasSession = true;
    s.connectionState = 2;
    s.sessionType = 1;
    for (const Case& c : cases) {
        g_disabled.clear();
        ASSERT_TRUE(IsCommandEnabled(c.id, s, FakePolicy)) << c.id;
        // The pointer cannot be null here: an unknown id is reported as disabled, so the ASSERT
        // above would already have ended the test.
        EXPECT_EQ(FindCommand(c.id)->policy, c.code);
        g_disabled = {c.otherCode};
        EXPECT_TRUE(IsCommandEnabled(c.id, s, FakePolicy)) << c.id;
        g_disabled = {c.code};
        EXPECT_FALSE(IsCommandEnabled(c.id, s, FakePolicy)) << c.id;
    }
}

TEST_F(CommandTableTest, TransferCommandsFollowTheirSwitches)
{
    struct Case {
        unsigned id;
        std::set<int> disabled;
        bool enabled;
    };
    // Settings are blocked by 403 or 504 alone. The transfer itself is blocked by 400, or by 401
    // and 402 together, since either one alone still leaves a direction open. Neither command
    // reacts to the other's switches.
    const Case cases[] = {
        {ID_TRANSFER_SETTINGS, {}, true},         {ID_TRANSFER_SETTINGS, {403}, false},
        {ID_TRANSFER_SETTINGS, {504}, false},     {ID_TRANSFER_SETTINGS, {400, 401, 402}, true},
        {ID_FILE_TRANSFER, {}, true},             {ID_FILE_TRANSFER, {400}, false},
        {ID_FILE_TRANSFER, {401}, true},          {ID_FILE_TRANSFER, {402}, true},
        {ID_FILE_TRANSFER, {401, 402}, false},    {ID_FILE_TRANSFER, {403, 504}, true},
    };
    FrameState s;
    s.sessionLoaded = s.hasSession = true;
    s.connectionState = 2;
    s.sessionState = 4;
    for (const Case& c : cases) {
        g_disabled = c.disabled;
        // The message gives the number of switches, not their codes; the id and that number narrow
        // down the row.
        EXPECT_EQ(IsCommandEnabled(c.id, s, FakePolicy), c.enabled) << c.id << " with " << c.disabled.size();
    }
}

TEST_F(CommandTableTest, ConnectionRules)
{
    FrameState s;
    s.sessionLoaded = s.hasSession = true;
    struct Case {
        int connectionState;
        bool disconnecting, printerInstance;
        bool connect, disconnect, button, buttonChecked;
    };
    // The button works both ways, so it is enabled in states 0, 1 and 2 unless a disconnection is
    // completing or this is a printer instance. Its checked mark follows connectionState alone,
    // and can therefore be set while the button is disabled, as in rows four and six.
    const Case cases[] = {
        {0, false, false, true, false, true, false},
        {1, false, false, false, true, true, true},
        {2, false, false, false, true, true, true},
        {2, true, false, false, false, false, true},  // a disconnection is completing
        {0, false, true, false, false, false, false}, // printer instance
        {2, false, true, false, false, false, true},
    };
    // The state object is reused, so all three varied fields are written in every pass.
    for (const Case& c : cases) {
        s.connectionState = c.connectionState;
        s.disconnecting = c.disconnecting;
        s.printerInstance = c.printerInstance;
        EXPECT_EQ(IsCommandEnabled(ID_CONNECT, s, FakePolicy), c.connect) << c.connectionState;
        EXPECT_EQ(IsCommandEnabled(ID_DISCONNECT, s, FakePolicy), c.disconnect) << c.connectionState;
        EXPECT_EQ(IsCommandEnabled(ID_CONNECT_BUTTON, s, FakePolicy), c.button) << c.connectionState;
        EXPECT_EQ(IsCommandChecked(ID_CONNECT_BUTTON, s), c.buttonChecked) << c.connectionState;
    }
}

TEST_F(CommandTableTest, FileTransferNeedsLuLuAndOneDirection)
{
    FrameState s;
    s.sessionLoaded = s.hasSession = true;
    s.connectionState = 2;
    s.sessionState = 4;
    EXPECT_TRUE(IsCommandEnabled(ID_FILE_TRANSFER, s, FakePolicy));
    g_disabled = {401};
    EXPECT_TRUE(IsCommandEnabled(ID_FILE_TRANSFER, s, FakePolicy));
    g_disabled = {401, 402};
    EXPECT_FALSE(IsCommandEnabled(ID_FILE_TRANSFER, s, FakePolicy));
    g_disabled.clear();
    s.sessionState = 3; // SSCP-LU
    EXPECT_FALSE(IsCommandEnabled(ID_FILE_TRANSFER, s, FakePolicy));
    // Back to the state that permits a transfer, so that connecting alone explains the next
    // refusal, although connectionState is still 2.
    s.sessionState = 4;
    s.connecting = true;
    EXPECT_FALSE(IsCommandEnabled(ID_FILE_TRANSFER, s, FakePolicy));
}

TEST_F(CommandTableTest, CheckedRules)
{
    FrameState s;
    // Flags are only ever added to this state. Each negative check therefore sits just before the
    // flag that would turn it true, or names a command that no flag concerns.
    EXPECT_FALSE(IsCommandChecked(ID_VIEW_TOOL_BAR, s));
    s.toolBarVisible = true;
    EXPECT_TRUE(IsCommandChecked(ID_VIEW_TOOL_BAR, s));
    EXPECT_FALSE(IsCommandChecked(ID_VIEW_STATUS_BAR, s));
    s.statusBarVisible = true;
    EXPECT_TRUE(IsCommandChecked(ID_VIEW_STATUS_BAR, s));
    s.macroPlaying = true;
    EXPECT_TRUE(IsCommandChecked(ID_PLAY_MACRO, s));
    EXPECT_TRUE(IsCommandChecked(ID_PLAY_BUTTON, s));
    // Playing is already on here, which shows that the recording mark does not follow the playing
    // flag.
    EXPECT_FALSE(IsCommandChecked(ID_START_RECORDING, s));
    s.macroRecording = true;
    EXPECT_TRUE(IsCommandChecked(ID_RECORD_BUTTON, s));
    // A command without a check mark answers false even with all these flags set.
    EXPECT_FALSE(IsCommandChecked(ID_EXIT, s));
}

TEST_F(CommandTableTest, UnknownCommandIsDisabled)
{
    // An id missing from the table gives null from the lookup, and false from both queries instead
    // of a failure.
    EXPECT_EQ(FindCommand(4999), nullptr);
    EXPECT_FALSE(IsCommandEnabled(4999, FrameState{}, FakePolicy));
    EXPECT_FALSE(IsCommandChecked(4999, FrameState{}));
}

TEST_F(CommandTableTest, EveryCommandIdAppearsOnce)
{
    std::set<unsigned> ids;
    // insert().second is false for an id already in the set, so a duplicate is reported by its
    // number.
    for (const CommandInfo& c : CommandTable())
        EXPECT_TRUE(ids.insert(c.id).second) << c.id;
}

} // namespace

namespace {

TEST(FrameStateFromRecord, ReadsTheRecordAndTheHost)
{
    CWndData wnd;
    HostSnapshot host;
    FrameState s = ReadFrameState(wnd, host);
    EXPECT_FALSE(s.tracing);
    EXPECT_FALSE(s.printToFile);
    EXPECT_FALSE(s.hasSession);
    EXPECT_FALSE(s.ftpClientConfigured);

    // Pairs a setter with a pointer to the member it should turn on. The setters capture nothing,
    // so they convert to plain function pointers.
    struct Case {
        void (*set)(CWndData&);
        bool FrameState::*field;
    };
    const Case cases[] = {
        {[](CWndData& w) { w.bTrace = 1; }, &FrameState::tracing},
        {[](CWndData& w) { w.bBinaryTrace = 1; }, &FrameState::tracing},
        {[](CWndData& w) { w.bTextTrace = 1; }, &FrameState::tracing},
        {[](CWndData& w) { SetText(w.szPrintTo, "file"); }, &FrameState::printToFile},
        {[](CWndData& w) { SetText(w.FileTransfer.FtpClientPath, "/usr/bin/ftp"); }, &FrameState::ftpClientConfigured},
        {[](CWndData& w) { w.bSessionLoaded = 1; }, &FrameState::sessionLoaded},
        {[](CWndData& w) { w.bDisconnecting = 1; }, &FrameState::disconnecting},
        {[](CWndData& w) { w.bSelectionMarked = 1; }, &FrameState::selectionMarked},
        {[](CWndData& w) { w.bPrinterInstance = 1; }, &FrameState::printerInstance},
        {[](CWndData& w) { w.bMacroPlaying = 1; }, &FrameState::macroPlaying},
    };
    for (const Case& c : cases) {
        // A fresh record for each case, so that a field cannot be true because of an earlier
        // setter. This matters most for tracing, which any one of three flags turns on.
        CWndData w;
        c.set(w);
        EXPECT_TRUE(ReadFrameState(w, host).*c.field);
    }
    // The text decides, not merely its presence: "file" means print to file, but another non-empty
    // destination does not.
    SetText(wnd.szPrintTo, "Printer");
    EXPECT_FALSE(ReadFrameState(wnd, host).printToFile);

    host.hasSession = true;
    host.connectionState = 2;
    host.sessionState = 3;
    // Facts that neither the record nor the host holds come in through this third argument and
    // must survive the merge.
    FrameState window;
    window.clipboardHasText = true;
    s = ReadFrameState(wnd, host, window);
    EXPECT_TRUE(s.Connected());
    EXPECT_EQ(s.sessionState, 3);
    EXPECT_TRUE(s.clipboardHasText); // the window's own facts stay
}

} // namespace
