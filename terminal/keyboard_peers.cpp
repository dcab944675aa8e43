/*
 * Stores ResetTypeAhead in the shared peer table; calling it again changes nothing.
 */
#include "terminal/keyboard_peers.h"

#include "host/session_peers.h"
#include "terminal/type_ahead.h"

void InstallKeyboardPeers() { Peers().ResetTypeAhead = ResetTypeAhead; }
