#include "host/session_messages.h"

#include "core/audit_log.h"
#include "core/message_box.h"
#include "core/wnd_data.h"

#include <cstdarg>
#include <cstdio>

void SessionLog(const std::string& text)
{
    if (Wnd.bTrace)
        WriteAuditLog(text);
}

void SessionLogf(const char* format, ...)
{
    if (!Wnd.bTrace)
        return;
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    WriteAuditLog(line);
}

int SessionBox(unsigned type, unsigned id)
{
    if (UiSink().IsUiThread())
        return MsgBox(type, id);
    ErrorBoxFromThread(id);
    return 0;
}
