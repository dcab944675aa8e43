#include "terminal/host_state.h"

// The tree has no session object and no presentation space yet: there is no session, and the
// screen has the default 24 x 80 size with the cursor at the first cell.
HostSnapshot ReadHostSnapshot() { return HostSnapshot{}; }
