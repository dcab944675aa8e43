// Puts the 3270 interpreter, the inbound builders and the code pages into the host
// session's peer table; the program calls it once at start-up.
#pragma once

void InstallDataStreamPeers();
