/*
 * Checks the window close sequence and the close intercept against recorded side effects instead
 * of a real window. A fake action object appends a word to one string for each action, so a single
 * comparison covers which steps ran, in what order, and where a refusal stopped them. The
 * intercept tests pass plain functions for the liveness probe and the notification, and share a
 * counter that each of them sets to zero before use. A last test runs the real process probe on a
 * forked child.
 */
#include "terminal/close_sequence.h"

#include "core/wnd_data.h"

#include "../core/audit_log_fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The two state queries leave no trace in the log, so it holds actions only. Each entry ends in a
// blank, which is why the expected strings end in one too.
class FakeActions : public ICloseActions {
public:
    bool lookupPending = false, connected = false, disconnectAnswer = true, saveAnswer = true;
    std::string log;

    bool HostLookupPending() override { return lookupPending; }
    void CancelHostLookup() override { log += "cancel-lookup "; }
    bool SessionConnected() override { return connected; }
    bool Disconnect(bool ask) override
    {
        // The argument is written into the log because whether the user is asked is part of what
        // the sequence decides.
        log += ask ? "disconnect-ask " : "disconnect ";
        return disconnectAnswer;
    }
    void SavePlacement() override { log += "placement "; }
    bool PromptSaveIfModified() override
    {
        log += "prompt-save ";
        return saveAnswer;
    }
    void CloseAssociatedPrinter() override { log += "close-printer "; }
    void EmptyHllapiQueues() override { log += "empty-queues "; }
};

TEST(CloseSequence, StepsInOrder)
{
    struct Case {
        bool connected, promptOnClose, printerInstance, noSaveSettings;
        const char* log;
    };
    // Asking needs both a connection and bPromptOnClose, and a printer instance overrides it: row
    // four has the prompt on but logs a plain "disconnect". The last row shows that noSaveSettings
    // drops only the placement step; the save question is still put.
    const Case cases[] = {
        {false, false, false, false, "placement prompt-save close-printer empty-queues "},
        {true, false, false, false, "disconnect placement prompt-save close-printer empty-queues "},
        {true, true, false, false, "disconnect-ask placement prompt-save close-printer empty-queues "},
        {true, true, true, false, "disconnect placement prompt-save close-printer empty-queues "},
        {false, false, false, true, "prompt-save close-printer empty-queues "},
    };
    for (const Case& c : cases) {
        CWndData wnd;
        wnd.bPromptOnClose = c.promptOnClose;
        wnd.bPrinterInstance = c.printerInstance;
        FakeActions a;
        a.connected = c.connected;
        EXPECT_EQ(RunCloseSequence(wnd, a, c.noSaveSettings), CloseOutcome::Close);
        EXPECT_EQ(a.log, c.log);
        // The flag stays set after a successful close, so a further request for the same window is
        // turned away.
        EXPECT_EQ(wnd.bClosing, 1);
    }
}

TEST(CloseSequence, RefusalLetsALaterCloseRunAgain)
{
    CWndData wnd;
    wnd.bPromptOnClose = 1;
    FakeActions a;
    a.connected = true;
    a.disconnectAnswer = false; // "No" to the disconnect question
    EXPECT_EQ(RunCloseSequence(wnd, a, false), CloseOutcome::Refused);
    EXPECT_EQ(a.log, "disconnect-ask ");
    // A refusal has to put the flag back to 0. If it stayed 1, the next attempt would return
    // AlreadyClosing and the window could not be closed.
    EXPECT_EQ(wnd.bClosing, 0);

    a.disconnectAnswer = true;
    a.saveAnswer = false; // Cancel at the save question
    // The log accumulates over calls, so it is emptied to see the second run alone.
    a.log.clear();
    EXPECT_EQ(RunCloseSequence(wnd, a, false), CloseOutcome::Refused);
    // The retry starts from the first step, not from where the last one stopped. Placement is
    // stored before the save question, so cancelling there does not undo it.
    EXPECT_EQ(a.log, "disconnect-ask placement prompt-save ");
    EXPECT_EQ(wnd.bClosing, 0);

    a.saveAnswer = true;
    EXPECT_EQ(RunCloseSequence(wnd, a, false), CloseOutcome::Close);
}

TEST(CloseSequence, ASecondRequestWhileClosingDoesNothing)
{
    CWndData wnd;
    // Set by hand to stand for a close already in progress, as when a step of the sequence causes
    // another close request.
    wnd.bClosing = 1;
    FakeActions a;
    EXPECT_EQ(RunCloseSequence(wnd, a, false), CloseOutcome::AlreadyClosing);
    EXPECT_EQ(a.log, "");
}

TEST(CloseSequence, PendingLookupIsCancelledAndTheWindowStays)
{
    CWndData wnd;
    FakeActions a;
    a.lookupPending = true;
    // Connected as well, to prove that the pending lookup is dealt with first: the log shows no
    // disconnect, and the window needs a new close request.
    a.connected = true;
    EXPECT_EQ(RunCloseSequence(wnd, a, false), CloseOutcome::LookupCancelled);
    EXPECT_EQ(a.log, "cancel-lookup ");
    EXPECT_EQ(wnd.bConnectCancelled, 1);
    EXPECT_EQ(wnd.bClosing, 0);
}

int g_notified = 0;
void Notify(const CloseInterceptClient&) { ++g_notified; }
// Both probes ignore the pid, so 1234 need not exist on the machine running the test.
bool Alive(pid_t) { return true; }
bool Dead(pid_t) { return false; }

TEST(CloseIntercept, HeldWhileItsClientLives)
{
    g_notified = 0;
    CWndData wnd;
    CloseInterceptClient client{1234, 7};
    // A live client alone holds nothing; bHllapiCloseIntercept must be set too.
    EXPECT_EQ(CheckCloseIntercept(wnd, client, Alive, Notify), InterceptOutcome::None);

    wnd.bHllapiCloseIntercept = 1;
    EXPECT_EQ(CheckCloseIntercept(wnd, client, Alive, Notify), InterceptOutcome::Held);
    EXPECT_EQ(wnd.bHllapiClosePending, 1);
    EXPECT_EQ(g_notified, 0); // a synchronous client asks for itself
    wnd.bHllapiAsyncClose = 1;
    EXPECT_EQ(CheckCloseIntercept(wnd, client, Alive, Notify), InterceptOutcome::Held);
    EXPECT_EQ(g_notified, 1);
}

// Adds nothing to the base fixture; it only gives the traced intercept test a suite name of its
// own. That test works on the global Wnd, not on a local record.
class CloseInterceptTrace : public TracingTest {};

TEST_F(CloseInterceptTrace, AHeldCloseIsLoggedForTheClientThatAwaitsIt)
{
    OpenAuditFile("orvane.dbg");
    g_notified = 0;
    CloseInterceptClient client{1234, 7};
    Wnd.bHllapiCloseIntercept = 1;
    ASSERT_EQ(CheckCloseIntercept(Wnd, client, Alive, Notify), InterceptOutcome::Held);
    // The log is closed before it is read, so the search runs over everything the check wrote.
    CloseAuditFile();
    EXPECT_EQ(ReadLog().find("User requested a close"), std::string::npos); // it asks for itself

    OpenAuditFile("orvane.dbg");
    Wnd.bHllapiAsyncClose = 1;
    ASSERT_EQ(CheckCloseIntercept(Wnd, client, Alive, Notify), InterceptOutcome::Held);
    CloseAuditFile();
    EXPECT_NE(ReadLog().find("User requested a close"), std::string::npos);
    // One notification over both calls: the synchronous hold added none, and the asynchronous one
    // added one.
    EXPECT_EQ(g_notified, 1);
}

TEST(CloseIntercept, EndsWithADeadClient)
{
    g_notified = 0;
    CWndData wnd;
    wnd.bHllapiCloseIntercept = wnd.bHllapiAsyncClose = 1;
    CloseInterceptClient client{1234, 7};
    EXPECT_EQ(CheckCloseIntercept(wnd, client, Dead, Notify), InterceptOutcome::Ended);
    // A dead client must lose the intercept completely. Leaving either flag or the pid behind
    // would let a process that no longer exists block later closes.
    EXPECT_EQ(wnd.bHllapiCloseIntercept, 0);
    EXPECT_EQ(wnd.bHllapiAsyncClose, 0);
    EXPECT_EQ(client.pid, 0);
    EXPECT_EQ(g_notified, 0);
    EXPECT_EQ(CheckCloseIntercept(wnd, client, Alive, Notify), InterceptOutcome::None);

    wnd.bHllapiCloseIntercept = 1; // an intercept nobody owns holds nothing
    // The pid is 0 since the check above, and Alive would answer true for it, so the missing owner
    // has to be recognised without relying on the probe.
    EXPECT_EQ(CheckCloseIntercept(wnd, client, Alive, Notify), InterceptOutcome::Ended);
}

TEST(CloseIntercept, ProcessAliveSeesAnEndedChild)
{
    EXPECT_TRUE(ProcessAlive(::getpid()));
    // The child leaves through _exit so that it runs neither the remaining tests nor the exit
    // handlers copied from the parent.
    pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ASSERT_GT(child, 0);
    // The child must be reaped before the probe. Until waitpid returns it may still be running, or
    // remain as a zombie that keeps its pid in the process table.
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_FALSE(ProcessAlive(child));
    // Pid 0 needs its own answer: kill() takes 0 as the caller's process group, so a bare signal
    // probe would report success.
    EXPECT_FALSE(ProcessAlive(0));
}

} // namespace
