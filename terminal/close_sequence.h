// The main window's close sequence as steps over the session record; the frame supplies the
// actions, which reach the session, the session file and the associated printer.
#pragma once

#include <cstdint>
#include <sys/types.h>

class CWndData;

class ICloseActions {
public:
    virtual ~ICloseActions() = default;
    // A TN3270 host-name lookup is still running and is not being cancelled yet.
    virtual bool HostLookupPending() = 0;
    // Marks the session's close request and cancels the lookup; its end posts WM_CLOSE again.
    virtual void CancelHostLookup() = 0;
    virtual bool SessionConnected() = 0;
    // False when the user refused the disconnect.
    virtual bool Disconnect(bool withQuestions) = 0;
    virtual void SavePlacement() = 0;
    // False when the user cancelled.
    virtual bool PromptSaveIfModified() = 0;
    virtual void CloseAssociatedPrinter() = 0;
    virtual void EmptyHllapiQueues() = 0;
};

enum class CloseOutcome { AlreadyClosing, LookupCancelled, Refused, Close };

// The close sequence: guarded by `wnd.bClosing`, which a refusal or a cancelled lookup clears
// again so that a later close request runs the sequence anew. `noSaveSettings` is the
// desktop restriction that keeps the placement from being stored.
CloseOutcome RunCloseSequence(CWndData& wnd, ICloseActions& actions, bool noSaveSettings);

// The client of the programming interface that holds the close intercept.
struct CloseInterceptClient {
    pid_t pid = 0;          // its process; 0 when none is known
    std::uint32_t task = 0; // the task of an asynchronous intercept, 0 for a synchronous one
};

enum class InterceptOutcome { None, Held, Ended };

// Step one of a close request. With the intercept on and its client alive the close is held
// (the request is noted, and `notify` tells an asynchronous client); a client that is gone
// ends the intercept and lets the close go on.
InterceptOutcome CheckCloseIntercept(CWndData& wnd, CloseInterceptClient& client, bool (*alive)(pid_t),
                                     void (*notify)(const CloseInterceptClient&));

// Whether a process still runs.
bool ProcessAlive(pid_t pid);
