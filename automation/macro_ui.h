// What the macro recorder and player ask of the user interface: the macro dialogs, the
// nested wait of a per-key delay, the view's cell-level click and drag handlers and the
// modal file transfer. The UI layer installs these at start-up; an entry left empty is a
// part that is not built, and the macro code goes on without it.
#pragma once

#include "automation/file_transfer_block.h"

#include <cstdint>
#include <functional>
#include <string>

struct MacroUiPeers {
    // IDOK (saved), IDCANCEL (discard) or kSaveMacroContinue.
    std::function<int()> RunSaveDialog;
    // True with Wnd.szPlayMacro set to the chosen macro.
    std::function<bool()> RunPlayDialog;
    std::function<void()> RunManagerDialog;
    // Waits while the window keeps repainting and taking input; without it the thread sleeps.
    std::function<void(std::uint32_t milliseconds)> WaitDelay;
    std::function<void(int column, int row)> ClickCell;
    std::function<void(int startColumn, int startRow, int endColumn, int endRow)> DragCells;
    // Runs the transfer of a macro's file-transfer record modally.
    std::function<void(const FileTransferBlock& block)> RunTransfer;
};

MacroUiPeers& MacroUi();
