/*
 * Turns tracing on, directly or through a registry value that works for one start.
 */
#include "core/trace_switch.h"

#include "core/audit_log.h"
#include "core/registry.h"
#include "core/wnd_data.h"
#include "host/session_trace_files.h"

#include <strings.h>

namespace {
constexpr unsigned kTraceValueBytes = 4;
}

void StartAuditTrace()
{
    Wnd.bTrace = 1;
    OpenAuditFile(szAuditFileName);
}

void CheckRegistryTraceSwitch()
{
    if (!Wnd.bTrace) {
        const std::string value =
            ReadRegistryString(RegRoot::User, kParametersKey, "Trace", kTraceValueBytes).value_or("");
        if (::strcasecmp(value.c_str(), "yes") == 0 || ::strcasecmp(value.c_str(), "on") == 0)
            Wnd.bTrace = 1;
    }
    // Tracing that was already on passes here too, so the registry value becomes "No" even when it
    // was not read.
    if (!Wnd.bTrace)
        return;
    StartTrace();
    WriteRegistryString(RegRoot::User, kParametersKey, "Trace", "No");
}
