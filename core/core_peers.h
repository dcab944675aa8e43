// Installs the host-session peers of the application core: the nested message pump and
// the session-file operations.
#pragma once

void InstallCoreHostPeers();
