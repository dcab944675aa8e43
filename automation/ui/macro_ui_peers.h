// Installs the user interface's entries of the macro recorder and player: the nested wait
// of a per-key delay and the macro dialogs (save, play, manager). Called once at start-up.
#pragma once

void InstallMacroUiPeers();
