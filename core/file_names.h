// File names of user files on this platform: stored Windows paths made native, names found
// without regard to the case of their extension, and the parts of a path.
#pragma once

#include <string>

// A path as stored in a file written on Windows, with "\" separators and a ".\" prefix, in
// the native form; native paths pass unchanged.
std::string NativePath(const std::string& stored);

// The existing file that `path` names, allowing its extension in any case ("Payroll.dcnf"
// finds "Payroll.DCNF"); `path` itself when it exists or nothing matches.
std::string FindFileIgnoringExtensionCase(const std::string& path);

// Where a save under `path` goes: the existing file FindFileIgnoringExtensionCase finds,
// else `path` with its extension in lower case ("New.DCNF" gives "New.dcnf").
std::string SavePathIgnoringExtensionCase(const std::string& path);

// The extension of the last path component with its dot (".dcnf"), or empty.
std::string FileExtension(const std::string& path);

// The last path component (after the last "/" or "\").
std::string FileNamePart(const std::string& path);

// The folder part with its trailing separator, or empty.
std::string FolderPart(const std::string& path);

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);

