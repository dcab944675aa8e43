// The diagnostic log: one text file in the state folder into which every subsystem writes
// time-stamped lines while tracing (Wnd.bTrace) is on. Callers test Wnd.bTrace before
// WriteAuditLog. The log lock is the innermost lock of the program: it is held across
// positioning and writing a line, and across opening and closing the file.
#pragma once

#include <string>

// The log's file name inside the state folder: "orvane.dbg" until a session file is
// loaded, then the session file's base name with ".dbg".
extern std::string szAuditFileName;

void InitAuditLock();
void DeleteAuditLock();

// With tracing on, creates StateDir() + name afresh (mode 0600, folder 0700, never through
// a symbolic link) and writes the header; a file that cannot be created, or a state folder
// that is not ours, leaves Wnd.hAuditFile closed.
void OpenAuditFile(const std::string& name);

// Logs "---- FILE CLOSED ----" when tracing, then closes the file.
void CloseAuditFile();

// szAuditFileName := base name of Wnd.szSessionFile without its extension + ".dbg".
void SetAuditFileName();
// szAuditFileName := "orvane.dbg".
void ResetAuditFileName();

// Appends one line "hh:mm:ss.mmm: (thread) text" with CR LF. Past Wnd.nAuditFileMax bytes
// (0: no limit) the next line goes to the start of the file, which keeps its length.
void WriteAuditLog(const std::string& text);

// The system lines of the header: the system version and, for a printer instance, a note.
void LogEnvironment();
