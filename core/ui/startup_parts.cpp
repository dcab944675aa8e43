#include "core/ui/startup_parts.h"

#include "core/audit_log.h"
#include "core/wnd_data.h"
#include "platform/paths.h"

namespace {

void LogWhenTracing(const std::string& text)
{
    if (Wnd.bTrace)
        WriteAuditLog(text);
}

} // namespace

bool StartupCreateUserDirectories() { return CreateFolderPath(Wnd.strUserDir, 0700); }

bool StartupResolveSessionFileName(const std::string& argument)
{
    LogWhenTracing("Session files cannot be loaded by this build: " + argument);
    return false;
}

bool StartupLoadSessionFile() { return false; }

bool StartupOpenSessionDialog() { return false; }

bool StartupCreateNewSession(std::string&) { return false; }

void StartupBindSnaClient()
{
    Wnd.bSnaUnavailable = 1;
    LogWhenTracing("**WARNING** SNA sessions are not available in this build");
}

void StartupStartSession(const std::string& file, bool replace)
{
    LogWhenTracing("No session started for \"" + file + (replace ? "\" (replace)" : "\""));
}
