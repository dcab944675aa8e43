#include "host/session_messages.h"

#include "core/wnd_data.h"
#include "host/session_peers.h"
#include "platform/string_table.h"
#include "platform/ui_sink.h"

#include <cstdarg>
#include <cstdio>

namespace {

const char* const kProductName = "Orvane";

int ShowBox(unsigned type, const std::string& text)
{
    SessionLog("MessageBox: " + text);
    if (Wnd.bStartedByOle || Wnd.bHllapiMode)
        return 0;
    bool wait = UiSink().IsUiThread();
    return UiSink().MessageBox(text, kProductName, type, wait);
}

} // namespace

void SessionLog(const std::string& text)
{
    if (Wnd.bTrace && Peers().WriteAuditLog)
        Peers().WriteAuditLog(text);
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
    SessionLog(line);
}

int SessionBox(unsigned type, unsigned id, const std::string& suffix)
{
    auto text = LoadResString(id);
    if (!text)
        return 0;
    return ShowBox(type, *text + suffix);
}

int SessionBoxFormat(unsigned type, unsigned id, const std::string& arg)
{
    auto format = LoadResString(id, 256);
    if (!format)
        return IDNO;
    std::string text;
    for (std::size_t i = 0; i < format->size(); ++i) {
        if ((*format)[i] == '%' && i + 1 < format->size() && (*format)[i + 1] == 's') {
            text += arg;
            ++i;
        } else {
            text += (*format)[i];
        }
    }
    return ShowBox(type, text);
}
