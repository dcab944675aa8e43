/*
 * Works out folders from environment variables with fixed fallbacks, and tests or creates paths on
 * disk. Most folder functions run EnvOr and then WithFinalSlash, so callers can append a file name
 * directly. The documents and desktop folders instead come from the user-dirs file, read with
 * ReadWholeFile and searched by FromUserDirs, with the home folder as the base of their fallbacks.
 * Nothing is cached: each call looks at the environment again.
 */
#include "platform/paths.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_io.h"
#include "platform/text_lines.h"

namespace {

// A variable that is set but empty counts as unset, so the fallback applies to it too.
std::string EnvOr(const char* name, const std::string& fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}

// The value of XDG_<name>_DIR in user-dirs.dirs text: XDG_DOCUMENTS_DIR="$HOME/Docs".
std::string FromUserDirs(const std::string& text, const std::string& name, const std::string& home)
{
    const std::string key = "XDG_" + name + "_DIR=\"";
    for (const std::string& line : SplitLines(text)) {
        // The key must start in the first column, so commented-out or indented lines do not match.
        // The first matching line decides the result, even when its value turns out unusable.
        if (line.compare(0, key.size(), key) != 0)
            continue;
        size_t end = line.find('"', key.size());
        if (end == std::string::npos)
            return "";
        std::string value = line.substr(key.size(), end - key.size());
        // With home "/home/u", "$HOME/Docs" becomes "/home/u" plus "/Docs"; the 5 is the length of
        // "$HOME".
        if (value.compare(0, 5, "$HOME") == 0)
            value = home + value.substr(5);
        // A relative path is treated as no entry, which sends the caller to its own default.
        return value.empty() || value[0] != '/' ? "" : value;
    }
    return "";
}

} // namespace

std::string WithFinalSlash(std::string dir)
{
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    return dir;
}

std::string ProgramPath()
{
    char buf[PATH_MAX];
    // readlink writes no terminator, so the string is built from the returned length.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

std::string ProgramDir()
{
    std::string path = ProgramPath();
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string HomeDir()
{
    const char* home = std::getenv("HOME");
    if (home && *home)
        return home;
    const passwd* pw = ::getpwuid(::getuid());
    return pw && pw->pw_dir ? pw->pw_dir : "/";
}

std::string StateDir()
{
    return WithFinalSlash(EnvOr("XDG_STATE_HOME", HomeDir() + "/.local/state")) + "orvane/";
}

std::string UserConfigDir()
{
    return WithFinalSlash(EnvOr("XDG_CONFIG_HOME", HomeDir() + "/.config")) + "orvane/";
}

std::string MachineConfigDir()
{
    return WithFinalSlash(EnvOr("ORVANE_MACHINE_CONFIG", "/etc/xdg/orvane"));
}

// The XDG user folder `name` (DOCUMENTS, DESKTOP); empty when the user-dirs file has none.
std::string UserDir(const std::string& name, const std::string& home)
{
    std::string config = WithFinalSlash(EnvOr("XDG_CONFIG_HOME", home + "/.config"));
    auto text = ReadWholeFile(config + "user-dirs.dirs");
    return text ? FromUserDirs(*text, name, home) : std::string();
}

std::string DocumentsDir()
{
    const std::string home = HomeDir();
    std::string docs = UserDir("DOCUMENTS", home);
    return WithFinalSlash(docs.empty() ? home : docs);
}

std::string DesktopDir()
{
    const std::string home = HomeDir();
    std::string desktop = UserDir("DESKTOP", home);
    return WithFinalSlash(desktop.empty() ? home + "/Desktop" : desktop);
}

std::string ApplicationsDir()
{
    return WithFinalSlash(EnvOr("XDG_DATA_HOME", HomeDir() + "/.local/share")) + "applications/";
}

std::string TempFilesDir() { return WithFinalSlash(EnvOr("TMPDIR", "/tmp")); }

bool CreateFolderPath(const std::string& dir, unsigned mode)
{
    if (dir.empty())
        return false;
    // Each prefix that ends before a slash is created in turn: "/a/b" gives "/a", then "/a/b".
    // Starting at 1 keeps the leading slash from producing an empty prefix.
    for (size_t pos = 1; pos <= dir.size(); ++pos) {
        if (pos < dir.size() && dir[pos] != '/')
            continue;
        std::string part = dir.substr(0, pos);
        if (::mkdir(part.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST)
            return false;
    }
    // mkdir also reports EEXIST when a plain file has the name, so the end result is checked
    // separately.
    struct stat st {};
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsWritableOrCreatable(const std::string& file)
{
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0)
        return S_ISREG(st.st_mode) && ::access(file.c_str(), W_OK) == 0;
    // The search climbs from the missing file: "/a/b/c.ini" tries "/a/b", then "/a", then "/". A
    // name without a slash is looked for in ".".
    std::string dir = file;
    while (true) {
        size_t slash = dir.find_last_of('/');
        if (slash == std::string::npos)
            dir = ".";
        else
            dir.resize(slash == 0 ? 1 : slash);
        // The first folder found decides. Creating an entry in it needs search permission as well
        // as write permission.
        if (::stat(dir.c_str(), &st) == 0)
            return S_ISDIR(st.st_mode) && ::access(dir.c_str(), W_OK | X_OK) == 0;
        // Errors other than a missing path end the climb, as does reaching the top.
        if (errno != ENOENT || dir == "/" || dir == ".")
            return false;
    }
}
