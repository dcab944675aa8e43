// The operations of other subsystems that a host session calls: the terminal window,
// automation, the configuration files and the session traces (the data stream's calls,
// printing among them, go through host/data_stream_hooks.h). Each owner installs its
// entries when the program starts; an entry left empty is an operation that is not built
// yet, and the session goes on without it. Worker threads call only the entries marked
// "any thread".
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "terminal/oia.h"

// The OIA part that shows the connection: the session owner.
inline constexpr unsigned OIA_CONNECTION = OIA_SESSION_OWNER;

struct HostPeers {
    // terminal window (any thread: these post to the window or draw the OIA)
    std::function<void()> RefreshConnectionStatus;
    std::function<void(unsigned parts)> UpdateOIA;
    std::function<void(const std::string& text)> SetFrameStatusText;
    std::function<void()> InvalidatePresentation; // CTools::InvalidatePS and screen bitmap stale
    std::function<void()> ClearSelection;
    std::function<void(bool show)> ShowCursor;
    std::function<void()> RedrawCursor;
    std::function<void()> StopViewTimers;
    std::function<void()> ClearHllapiIntercepts;
    std::function<void()> ClearHotSpotsAndCrosshairs;

    // user-interface thread
    std::function<void()> PumpMessages; // lets queued window messages run once
    std::function<void()> StorePlacementInSessionFile;
    std::function<bool()> PromptSaveIfModified;                   // false when the user cancelled
    std::function<bool(const std::string& file)> LoadSessionFile; // resolves the name, then loads
    std::function<void(int size)> ResetTypeAhead;
    // hot-spot shades, tool bar and status bar, fonts, and the view shown and repainted
    std::function<void()> ApplyConfigurationToWindow;
    std::function<void()> OpenTn3270Settings;
    std::function<void()> StartAssociatedPrinter;
    // the session traces closed and reopened under the new session's name, menu item 4303
    std::function<void()> ReopenTraces;
    std::function<void(unsigned msg)> NotifyAssociatedPrinter; // sends WMU_ASSOCPRINTER* to it
    std::function<std::string()> CreateNewSession; // the new-session wizard; the saved file or ""

    // other session types
    std::function<bool()> LoadFmiInterface; // binds the SNA client; false when it is missing
    std::function<class CSession*()> CreateSnaSession;
    std::function<class CSession*()> CreateTracePlayback;

    // automation (receive thread)
    std::function<void()> OnHostUpdate; // CHostWait::OnHostUpdate
    std::function<void()> StartAutoMacro;
};

HostPeers& Peers();

// Calls a peer entry when its owner has installed it.
template <class F, class... A>
void CallPeer(const F& f, A&&... args)
{
    if (f)
        f(std::forward<A>(args)...);
}

// Session traces; a null trace until the trace files are built.
class ISessionTrace {
public:
    virtual ~ISessionTrace() = default;
    virtual void Sent(const std::uint8_t* data, std::size_t length) = 0;
    virtual void Received(const std::uint8_t* data, std::size_t length) = 0;
    virtual void SessionInfo(const std::uint8_t* data, std::size_t length) = 0;
};

ISessionTrace& SessionTrace();
// Installs the trace writer; nullptr restores the null trace.
void SetSessionTrace(ISessionTrace* trace);
