// Log lines and message boxes of the host sessions. Boxes from a worker thread never wait
// for the user: the thread may hold the session's state that the user-interface thread
// needs to answer them.
#pragma once

#include <string>

// One diagnostic-log line when tracing is on.
void SessionLog(const std::string& text);
// printf-style form of SessionLog.
void SessionLogf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Shows the resource string `id` (followed by `suffix`) in a box of `type`, captioned with
// the product name; logged "MessageBox: %s"; nothing is shown in the silent modes. On the
// user-interface thread it returns the answer; elsewhere it returns 0 at once.
int SessionBox(unsigned type, unsigned id, const std::string& suffix = "");
// The same with the string used as a printf format over one text argument.
int SessionBoxFormat(unsigned type, unsigned id, const std::string& arg);
