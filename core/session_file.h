// Session configuration files: reading every stored setting into the session record and
// applying it to the running program, writing the record back, the session file's name,
// and the user's working folders.
#pragma once

#include "core/ini_file.h"
#include "core/wnd_data.h"

#include <cstdint>
#include <string>

inline constexpr std::size_t kSessionPathMax = sizeof(CWndData::szSessionFile) - 1;

// Decodes every stored setting that the loader reads from `ini` into `w` (no side effects
// on the program). [Version] is not checked here.
void ReadSessionSettings(const CIniFile& ini, CWndData& w);

// Loads `path` (a 260-character buffer that may be changed in place: the name found with
// its extension in another case, or the ".cnf" conversion) into Wnd and applies it. False
// after a reported failure; a file that cannot be opened or is not a session file of this
// program changes nothing in Wnd.
bool LoadSessionFile(char (&path)[260]);

// Writes every stored setting of Wnd into `path` in one crash-safe rewrite that keeps the
// file's other keys. On success clears the modified mark; on failure tells the user and
// leaves the file and the mark as they were. `fit` sizes the stored placement to the screen.
bool WriteSessionFile(const std::string& path, bool fit);

// The same into a file that afterwards holds only the keys written now (Save As); an old
// file of that name is replaced only when the new one is complete.
bool WriteNewSessionFile(const std::string& path, bool fit);

// Writes the stored settings of a record of its own (a new session's) into a file that
// then holds only those keys; Wnd, its file and its mark are not touched.
bool WriteNewSessionRecord(const CWndData& record, const std::string& path);

// False when the user cancelled (or the save failed) and the caller must not go on.
bool PromptSaveIfModified();

// Completes a session-file name (quotes, user folder, ".dcnf") and makes it current. False
// for a missing, empty or too long name.
bool ResolveSessionFileName(const char* text);

// Wnd.szSessionFile := path; Wnd.szSessionTitle := the name after the last separator. False,
// changing nothing, when the path does not fit the field.
bool SetSessionFileName(const std::string& path);

// Tells the user why `path` could not be opened (the last system error).
void ReportFileOpenError(const std::string& path);

// Creates the user folder and its keyboard-map and macro sub-folders; false when one
// could not be created.
bool CreateUserDirectories();

// True only when it created the folder now (with any missing parents).
bool EnsureDirectory(const std::string& path);

// Replaces a DEVMODE block with a zero-filled one of `newSize` bytes.
void ResizeDevMode(unsigned char*& block, std::int32_t& size, std::int32_t newSize);

std::string SessionOverridePath();

// Resource strings of loading and saving.
inline constexpr unsigned IDS_NOT_A_SESSION_FILE = 10910;
inline constexpr unsigned IDS_SAVE_CHANGES = 10907;
inline constexpr unsigned IDS_COLOR_SCHEME_MISSING = 61207;
inline constexpr unsigned IDS_CONVERT_CNF = 61221;
inline constexpr unsigned IDS_CONVERT_CNF_FAILED = 61222;
inline constexpr unsigned IDS_KEYMAP_DIR_FAILED = 61253;
inline constexpr unsigned IDS_MACRO_DIR_FAILED = 61254;
inline constexpr unsigned IDS_SAVE_FAILED = 62001;
inline constexpr unsigned IDS_PATH_TOO_LONG = 62002;
