/*
 * Sets the message pump in the shared peer table, then installs the session-file peers and the
 * program hooks.
 */
#include "core/core_peers.h"

#include "core/helpers.h"
#include "core/program_hooks.h"
#include "core/session_file_peers.h"
#include "host/session_peers.h"

void InstallCoreHostPeers()
{
    Peers().PumpMessages = [] { PumpMessages(); };
    InstallSessionFilePeers();
    InstallProgramHooks();
}
