// The one-shot registry switch "Trace" of the user root: "yes" or "on" (any case) turns
// tracing on at start-up, and the value is then rewritten as "No".
#pragma once

// Reads the switch unless tracing is on already; with tracing on, starts it and writes
// "No" back.
void CheckRegistryTraceSwitch();

// Turns tracing on and opens the diagnostic log under its current name. The session trace
// files join here once the trace files exist.
void StartAuditTrace();
