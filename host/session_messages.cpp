/*
 * Sends log lines to the data stream's log and picks the box call by thread; `type` counts only on
 * the user-interface thread.
 */
#include "host/session_messages.h"

#include "core/message_box.h"
#include "core/wnd_data.h"
#include "host/data_stream_hooks.h"

void SessionLog(const std::string& text)
{
    if (Wnd.bTrace)
        DataStreamHooks().Log(text);
}

int SessionBox(unsigned type, unsigned id)
{
    if (UiSink().IsUiThread())
        return MsgBox(type, id);
    ErrorBoxFromThread(id);
    return 0;
}
