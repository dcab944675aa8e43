// Where the program and its files live on Linux. Every folder is returned with a final '/'.
#pragma once

#include <string>

// The running program's file, from /proc/self/exe; empty when it cannot be read.
std::string ProgramPath();
// The folder of the running program; "./" when the program path is unknown.
std::string ProgramDir();

// The user's home folder: $HOME, else the password database.
std::string HomeDir();

// The folder of the diagnostic log and the trace files: $XDG_STATE_HOME/orvane/
// (default ~/.local/state/orvane/).
std::string StateDir();

// Per-user settings: $XDG_CONFIG_HOME/orvane/ (default ~/.config/orvane/).
std::string UserConfigDir();
// Machine-wide settings: $ORVANE_MACHINE_CONFIG, else /etc/xdg/orvane/.
std::string MachineConfigDir();

// The user's documents folder: XDG_DOCUMENTS_DIR of the XDG user-dirs file, else the home
// folder.
std::string DocumentsDir();

// The desktop folder as `xdg-user-dir DESKTOP` gives it: XDG_DESKTOP_DIR, else ~/Desktop.
std::string DesktopDir();
// The user's menu entries: $XDG_DATA_HOME/applications/ (default ~/.local/share/applications/).
std::string ApplicationsDir();

// The folder for temporary files: $TMPDIR, else /tmp/.
std::string TempFilesDir();

// Creates `dir` and its missing parents with `mode`; true when it is a folder afterwards.
bool CreateFolderPath(const std::string& dir, unsigned mode = 0700);

// Whether `file` could be written: it exists and is writable, or it is missing and the
// nearest existing folder above it is a writable folder.
bool IsWritableOrCreatable(const std::string& file);

// The text with a final '/' added unless it already has one; an empty text stays empty.
std::string WithFinalSlash(std::string dir);
