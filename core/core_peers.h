// Installs the host-session peers of the application core: the nested message pump and
// the session-file operations, and the SNA client binding with the SNA session.
#pragma once

void InstallCoreHostPeers();
