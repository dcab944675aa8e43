// The client has no log and no windows: the connection code's log lines and boxes go nowhere.
#include "host/session_messages.h"

void SessionLog(const std::string&) {}

int SessionBox(unsigned, unsigned) { return 0; }
