// Log lines and message boxes of the host sessions. A box asked for on a worker thread
// never waits for the user: the user-interface thread may be waiting for that worker.
#pragma once

#include <string>

// One diagnostic-log line when tracing is on.
void SessionLog(const std::string& text);

// The box of string `id`: its answer on the user-interface thread; from a worker thread a
// stop box shown without waiting, and 0.
int SessionBox(unsigned type, unsigned id);
