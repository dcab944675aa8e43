// The macro recorder's data-stream hook (the AID count), its record of every transfer
// started while recording, and the automatic macro's start among the session peers.
#pragma once

void InstallMacroHooks();
