#include "core/ui/startup_parts.h"

#include "core/audit_log.h"
#include "core/wnd_data.h"

bool StartupCanCreateNewSession() { return false; }

bool StartupCreateNewSession(std::string&) { return false; }

void StartupBindSnaClient()
{
    Wnd.bSnaUnavailable = 1;
    if (Wnd.bTrace)
        WriteAuditLog("**WARNING** SNA sessions are not available in this build");
}
