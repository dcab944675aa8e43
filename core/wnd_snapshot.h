// The snapshot that keeps the running session whole around a reset of the session record
// to a new session's defaults. (The new-session wizard does not reset the record: it
// writes the new file from a record of its own, dialogs/new_session.h.)
//
// A caller runs:   BackupWnd(); ResetWndKeepingLiveState(reset); ...; RestoreWnd();
//
// BackupWnd and RestoreWnd copy every stored setting (the settings table), the working
// fields that belong to those settings (live colours, DEVMODE blocks, printer font, active
// code-page tables, key translation tables, file-transfer block) and the session file's
// identity (path, title, modified mark, folders). Live run-time state (open files and
// handles, the connection, the keyboard lock, print jobs, macros in progress, the
// programming-interface server) is neither reset nor copied: ResetWndKeepingLiveState puts
// it back right after the reset, so what the session threads change while the wizard runs
// stays in force. Fields added to the record for run-time state belong in its list.
#pragma once

#include <functional>

void BackupWnd();
void RestoreWnd();

// Runs `reset` (the reset to a new session's defaults) on Wnd and puts the live run-time
// state back as it was before.
void ResetWndKeepingLiveState(const std::function<void()>& reset);
