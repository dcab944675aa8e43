// Installs the user interface's entries of the macro recorder and player: the nested wait
// of a per-key delay, the macro dialogs (save, play, manager) and the modal transfer of a
// file-transfer record. Called once at start-up.
#pragma once

void InstallMacroUiPeers();
