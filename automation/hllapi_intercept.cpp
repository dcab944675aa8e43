#include "automation/hllapi_intercept.h"

#include "automation/hllapi_keys.h"
#include "automation/hllapi_server.h"

#include "core/audit_log.h"
#include "core/wnd_data.h"

namespace {

// Both queues get the text; a full queue takes nothing more and the key is dropped with a
// beep, so that a client that stops reading never grows the emulator without bound.
bool Queue(const std::string& text, int path)
{
    CHllapiServer* server = HllapiServer();
    if (text.empty() || !server)
        return false;
    if (server->keys.post.size() >= kMaxQueuedKeys || server->keys.getKey.size() >= kMaxQueuedKeys) {
        WriteAuditLog("ERROR: Failed to allocate keystroke queue node [" + std::to_string(path) + "]");
        server->Host().Beep();
        return true;
    }
    server->keys.getKey.push_back(text);
    server->keys.post.push_back(text);
    if (Wnd.bTrace)
        WriteAuditLog("Keystroke intercepted on behalf of HLLAPI: " + text + " [" + std::to_string(path) + "]");
    if (Wnd.bHllapiAsyncKeys)
        server->PostAsync(server->keyIntercept, 50, 0);
    return true;
}

} // namespace

bool InterceptKey(std::uint8_t code)
{
    if (!Wnd.nHllapiKeyIntercept)
        return false;
    return Queue(InterceptKeyText(code, Wnd.chHllapiEscape, Wnd.nHllapiKeyIntercept == 1), 1);
}

bool InterceptChar(std::uint8_t ch)
{
    if (!Wnd.nHllapiKeyIntercept)
        return false;
    if (ch < 0x20 && ch != '\b' && ch != '\n' && ch != '\r' && ch != 0x03 && ch != 0x09 && ch != 0x1B &&
        ch != static_cast<std::uint8_t>(Wnd.chHllapiEscape))
        WriteAuditLog("WARNING: Unhandled keystroke in InterceptChar()");
    return Queue(InterceptCharText(ch, Wnd.chHllapiEscape, Wnd.nHllapiKeyIntercept == 1), 2);
}
