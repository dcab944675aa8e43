/*
 * Two stateless lookups: whether a view timer keeps running after it fires, and which log text
 * belongs to a power event number.
 */
#include "terminal/messages.h"

bool ViewTimerRepeats(unsigned id) { return id == IDT_CURSOR_BLINK || id == IDT_TEXT_BLINK; }

const char* PowerEventText(int event)
{
    switch (event) {
    case PBT_APMQUERYSUSPEND:
        return "OnNow/ACPI: Reqesting suspend permission";
    case PBT_APMQUERYSUSPENDFAILED:
        return "OnNow/ACPI: Suspend canceled";
    case PBT_APMSUSPEND:
        return "OnNow/ACPI: System is suspending now";
    case PBT_APMRESUMECRITICAL:
        return "OnNow/ACPI: Resuming after critical suspension";
    case PBT_APMRESUMESUSPEND:
        return "OnNow/ACPI: Resuming after suspension";
    case PBT_APMBATTERYLOW:
        return "OnNow/ACPI: Battery low";
    case PBT_APMPOWERSTATUSCHANGE:
        return "OnNow/ACPI: Power status change";
    case PBT_APMRESUMEAUTOMATIC:
        return "OnNow/ACPI: Operation resuming automatically after event";
    // Numbers between the listed ones, such as 1 or 3, also end here, so a caller has to test for
    // null before logging.
    default:
        return nullptr;
    }
}
