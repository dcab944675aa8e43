// The one-shot registry switch "Trace" of the user root: "yes" or "on" (any case) turns
// tracing on at start-up, and the value is then rewritten as "No".
#pragma once

// Reads the switch unless tracing is on already; with tracing on, starts the session
// traces and the diagnostic log (StartTrace) and writes "No" back.
void CheckRegistryTraceSwitch();

// Turns tracing on and opens the diagnostic log under its current name.
void StartAuditTrace();
