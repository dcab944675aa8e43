// The text library: the texts of the client's return codes.
#include "snaclient/fmi.h"

#include <cstdio>

// Formats a primary and secondary code as a readable line, choosing the text by the low 16 bits of
// the primary code alone.
extern "C" int32_t GetFmiReturnCode(uint32_t primary, uint32_t secondary, uint32_t size, char* buffer)
{
    const char* text;
    switch (primary & 0xFFFF) {
    case FMI_OK: text = "OK"; break;
    case FMI_E_STATE: text = "interface not initialised, or initialised already"; break;
    case FMI_E_PARAMETER: text = "parameter error"; break;
    case FMI_E_NO_MESSAGE: text = "no message waiting"; break;
    case FMI_E_CONFIG: text = "configuration file missing or without LUs"; break;
    default: text = "unknown return code"; break;
    }
    if (!buffer || size == 0)
        return 0;
    int n = std::snprintf(buffer, size, "%s (0x%04X, 0x%04X)", text, primary & 0xFFFF, secondary & 0xFFFF);
    // snprintf reports the untruncated length; a cut text yields what the buffer holds, so size 10
    // gives at most 9.
    return n < 0 ? 0 : n >= int(size) ? int32_t(size - 1) : n;
}
