/*
 * Splits paths, tests what exists on disk and finds files whose extension differs only in case.
 * The splitting functions accept both separators, and the two lookup functions build on them.
 * Nothing is kept between calls, so an answer holds only as long as the folder does not change.
 */
#include "core/file_names.h"

#include <algorithm>
#include <cctype>

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

std::string NativePath(const std::string& stored)
{
    std::string p = stored;
    for (char& c : p)
        if (c == '\\')
            c = '/';
    return p;
}

static std::size_t LastSeparator(const std::string& path)
{
    return path.find_last_of("/\\");
}

std::string FileNamePart(const std::string& path)
{
    std::size_t sep = LastSeparator(path);
    return sep == std::string::npos ? path : path.substr(sep + 1);
}

std::string FolderPart(const std::string& path)
{
    std::size_t sep = LastSeparator(path);
    // The separator stays with the folder, so FolderPart followed by FileNamePart gives the path
    // back unchanged.
    return sep == std::string::npos ? std::string() : path.substr(0, sep + 1);
}

std::string FileExtension(const std::string& path)
{
    std::string name = FileNamePart(path);
    std::size_t dot = name.rfind('.');
    // "a.b.cnf" gives ".cnf", while ".profile" gives nothing because its only dot comes first.
    return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
}

bool FileExists(const std::string& path)
{
    struct stat st {};
    // Follows symbolic links, and a folder counts as existing too.
    return ::stat(path.c_str(), &st) == 0;
}

bool DirectoryExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string FindFileIgnoringExtensionCase(const std::string& path)
{
    std::string ext = FileExtension(path);
    // An exact match wins over any other spelling of the extension.
    if (ext.empty() || FileExists(path))
        return path;
    std::string folder = FolderPart(path);
    std::string name = FileNamePart(path);
    std::string stem = name.substr(0, name.size() - ext.size());
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return path;
    std::string found = path;
    while (dirent* e = ::readdir(dir)) {
        std::string candidate = e->d_name;
        // The equal length is tested first and keeps the offset of the extension inside the
        // candidate. Only the extension ignores case: "Payroll.dcnf" accepts "Payroll.DCNF" but
        // not "payroll.DCNF".
        if (candidate.size() == name.size() && candidate.compare(0, stem.size(), stem) == 0 &&
            strcasecmp(candidate.c_str() + stem.size(), ext.c_str()) == 0) {
            found = folder + candidate;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

std::string SavePathIgnoringExtensionCase(const std::string& path)
{
    std::string found = FindFileIgnoringExtensionCase(path);
    // The search returns `path` itself when nothing matches, so existence has to be tested again.
    if (FileExists(found))
        return found;
    std::string ext = FileExtension(path);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return path.substr(0, path.size() - ext.size()) + ext;
}
