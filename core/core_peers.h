// Installs the host-session peers that the application core provides: the nested message
// pump and the session-file operations.
#pragma once

void InstallCoreHostPeers();
