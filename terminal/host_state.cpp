#include "terminal/host_state.h"

#include "core/wnd_data.h"
#include "platform/mutex.h"
#include "host/presentation_space.h"
#include "host/session.h"
#include "host/tn3270.h"

HostSnapshot ReadHostSnapshot()
{
    HostSnapshot s;
    s.rows = static_cast<int>(PS.m_nRows);
    s.columns = static_cast<int>(PS.m_nCols);
    s.cursorAddress = static_cast<int>(PS.m_nCursor);
    {
        MutexLock screen(Wnd.hPaintMutex); // a BIND sets it on the receive thread
        s.sessionType = Wnd.nSessionType;
    }
    CSession* session = Session;
    if (!session)
        return s;
    s.hasSession = true;
    s.connectionState = static_cast<int>(session->m_nConnectionState);
    s.sessionState = static_cast<int>(session->m_nSessionState);
    s.active = session->m_bActive != 0;
    // plain TN3270 runs as NVT until BINARY and END-OF-RECORD are both agreed
    s.nvt = s.connectionState == CS_CONNECTED && session->IsNVT(false);
    s.lookupPending = session == Tn3270 && s.connectionState == CS_CONNECTING && !Wnd.bConnectCancelled;
    s.statusText = session->GetStatusText();
    return s;
}
