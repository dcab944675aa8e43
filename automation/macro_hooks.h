// The macro recorder's data-stream hook (the AID count) and the automatic macro's start
// among the session peers.
#pragma once

void InstallMacroHooks();
