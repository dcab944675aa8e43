/*
 * Takes a close request through its checks: a live intercept client holds it, a pending host
 * lookup is cancelled instead, and the user can refuse at the disconnect or the save prompt. The
 * associated printer is closed and the HLLAPI queues are emptied only after both prompts have
 * passed.
 */
#include "terminal/close_sequence.h"

#include "core/audit_log.h"
#include "core/wnd_data.h"

#include <cerrno>
#include <signal.h>

CloseOutcome RunCloseSequence(CWndData& wnd, ICloseActions& actions, bool noSaveSettings)
{
    if (wnd.bClosing)
        return CloseOutcome::AlreadyClosing;
    // Set before any action runs, so a request arriving during a prompt gets AlreadyClosing. It
    // stays set on Close.
    wnd.bClosing = 1;
    if (actions.HostLookupPending()) {
        wnd.bConnectCancelled = 1;
        actions.CancelHostLookup();
        wnd.bClosing = 0;
        return CloseOutcome::LookupCancelled;
    }
    if (actions.SessionConnected()) {
        const bool ask = wnd.bPromptOnClose && !wnd.bPrinterInstance;
        if (!actions.Disconnect(ask)) {
            wnd.bClosing = 0;
            return CloseOutcome::Refused;
        }
    }
    if (!noSaveSettings)
        actions.SavePlacement();
    if (!actions.PromptSaveIfModified()) {
        wnd.bClosing = 0;
        return CloseOutcome::Refused;
    }
    actions.CloseAssociatedPrinter();
    actions.EmptyHllapiQueues();
    return CloseOutcome::Close;
}

InterceptOutcome CheckCloseIntercept(CWndData& wnd, CloseInterceptClient& client, bool (*alive)(pid_t),
                                     void (*notify)(const CloseInterceptClient&))
{
    if (!wnd.bHllapiCloseIntercept)
        return InterceptOutcome::None;
    if (client.pid == 0 || !alive(client.pid)) {
        wnd.bHllapiCloseIntercept = 0;
        wnd.bHllapiAsyncClose = 0;
        wnd.bHllapiClosePending = 0;
        client = {};
        return InterceptOutcome::Ended;
    }
    if (wnd.bHllapiAsyncClose) {
        if (wnd.bTrace)
            WriteAuditLog("User requested a close");
        if (notify)
            notify(client);
    }
    wnd.bHllapiClosePending = 1;
    return InterceptOutcome::Held;
}

// Signal 0 only tests for existence, and EPERM means the process exists under another user. Zero
// and negative pids would address process groups.
bool ProcessAlive(pid_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }
