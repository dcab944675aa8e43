// What the window needs to know of the host session and the presentation space, read in one
// place so that command rules, the OIA and font fitting agree on it.
#pragma once

#include <string>

struct HostSnapshot {
    bool hasSession = false;   // a session object exists
    int connectionState = 0;   // 0 not connected, 1 connecting, 2 connected
    int sessionState = 0;      // 0 none, 1 PU active, 2 LU active, 3 SSCP-LU, 4 LU-LU
    bool active = false;       // the session can take input
    bool nvt = false;          // the connection runs in NVT mode
    bool lookupPending = false; // a TN3270 connect (its host-name lookup) runs and is not being cancelled
    int rows = 24;
    int columns = 80;
    int cursorAddress = 0;
    int sessionType = 2;       // Wnd.nSessionType: 2 display, 1 SCS or 3 DSC printer
    std::string statusText;    // the session's connection status text


    bool Connected() const { return hasSession && connectionState == 2; }
};

// The current state of `Session` and `PS`.
HostSnapshot ReadHostSnapshot();
