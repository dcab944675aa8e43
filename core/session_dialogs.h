// What the session file dialogs show and what happens after OK: the choices are made here,
// the dialogs themselves (core/ui) only show them.
#pragma once

#include "core/file_filters.h"

#include <string>

enum FileDialogCommand : unsigned {
    kOpenSession = 4002,
    kOpenSessionInNewWindow = 4003,
    kPickTransferFile = 4400,
    kPickTraceFile = 4503,
    kPickAssociatedPrinter = 4827,
    kPickPrintFile = 1455,
    kPickDisplaySession = 4828,
    kPickProgram = 5190,
};

enum SaveDialogMode : int { kSaveSession = 0, kSavePrintFile = 1 };

struct FileDialogRequest {
    std::string title;
    FileFilterList filters;
    std::string defaultSuffix;    // without the dot, lower case
    std::string folder;           // start folder; empty lets the dialog choose
    std::string proposedName;
    bool mustExist = false;
    bool save = false;
    bool autoConnectBox = false;   // the "Disable auto connect" box of the open-session dialogs
    bool shortcutControls = false; // the shortcut sentence and options of the save-session dialog
};

FileDialogRequest OpenDialogRequest(unsigned command);
FileDialogRequest SaveDialogRequest(int mode, bool fit);

// Start folder of the open-session dialogs: the "/ud" folder, else "LastFolder", else the
// default session folder (created when missing), else the program folder.
std::string SessionDialogFolder();

// `folder` without at most `most` trailing separators; the root stays "/".
std::string TrimTrailingSeparators(std::string folder, int most = 2);

// After OK in an open dialog. For the session commands: remembers the folder, closes the
// associated printer and starts the session (with `start`) or makes the file current; for
// 4003 starts another program instance. False when what follows fails or the path does
// not fit; `outPath` (260 characters) receives the path when given.
bool OpenDialogChosen(unsigned command, const std::string& path, char* outPath, bool start);

// After OK in the save-session dialog: writes a file that holds only the keys written now,
// makes it current and creates its shortcuts. False, with the old file intact, when the
// write failed.
bool SaveAsChosen(const std::string& path, bool fit);

// Whether the chosen save target may be written: asks before replacing an existing file
// (the silent modes replace without asking) and reports a target that cannot be written.
bool ConfirmCreateFile(const std::string& path);

// Resource strings of the dialogs.
inline constexpr unsigned IDS_REPLACE_FILE = 10905;
inline constexpr unsigned IDS_CANNOT_CREATE = 10906;
