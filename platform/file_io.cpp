/*
 * Reads and replaces whole files through raw POSIX descriptors. A replacement resolves links, asks
 * the target's permissions, fills and flushes a temporary file, and then renames it over the
 * target, so a reader opening the path gets the complete old or the complete new content. Private
 * files take another path: the folder is opened and checked first, and the file is opened relative
 * to that descriptor. CreatePrivateFile returns an open descriptor that the caller has to close.
 */
#include "platform/file_io.h"

#include "platform/paths.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::optional<std::string> ReadWholeFile(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string bytes;
    struct stat st {};
    // The size is just a hint for the reservation; the loop below reads to the end of the file
    // even when fstat fails or reports 0.
    if (::fstat(fd, &st) == 0 && st.st_size > 0)
        bytes.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        bytes.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return bytes;
}

bool WriteAllBytes(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A result of 0 counts as failure, since the loop would otherwise repeat without progress.
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// A symbolic link is followed, so that the file it names is replaced and the link stays.
static std::string ReplacementTarget(const std::string& path)
{
    // realpath fails for a file that does not exist yet; the path is then used as given, so a new
    // file can be created.
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real)
        return path;
    std::string target = real;
    std::free(real);
    return target;
}

bool IsReadOnlyFile(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    // The mode bits are tested on their own because access() lets the superuser write whatever
    // they say.
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0;
}

bool ReplaceFileContents(const std::string& path, const std::string& bytes, unsigned mode)
{
    const std::string target = ReplacementTarget(path);
    // The rename would bypass the file's own permissions, so they are asked here.
    if (IsReadOnlyFile(target)) {
        errno = EACCES;
        return false;
    }
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0)
        mode = st.st_mode & 07777;
    // The temporary file shares the target's folder because rename cannot cross file systems.
    std::string tmp = target + ".XXXXXX";
    int fd = ::mkstemp(tmp.data());
    if (fd < 0)
        return false;
    // mkstemp creates the file with mode 0600, hence the fchmod. The flush comes before the
    // rename, so the new name does not get ahead of its data.
    bool ok = ::fchmod(fd, static_cast<mode_t>(mode)) == 0 && WriteAllBytes(fd, bytes) && ::fsync(fd) == 0;
    // close stands first so that it runs even when an earlier step failed.
    ok = (::close(fd) == 0) && ok;
    if (ok)
        ok = ::rename(tmp.c_str(), target.c_str()) == 0;
    if (!ok)
        ::unlink(tmp.c_str());
    return ok;
}

// The folder of our private files: ours and 0700, corrected when only its mode is wrong.
static int OpenPrivateFolder(const std::string& dir)
{
    if (!CreateFolderPath(dir, 0700))
        return -1;
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    // Owner and mode are taken from the open descriptor, so the folder checked is the one the file
    // is then created in.
    if (st.st_uid != ::geteuid()) {
        ::close(fd);
        errno = EPERM;
        return -1;
    }
    if ((st.st_mode & 07777) != 0700 && ::fchmod(fd, 0700) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int CreatePrivateFile(const std::string& dir, const std::string& name)
{
    const int folder = OpenPrivateFolder(dir);
    if (folder < 0)
        return -1;
    int fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    ::close(folder);
    // The mode given to openat applies to a newly created file; an existing one has its old mode
    // corrected here.
    if (fd >= 0 && ::fchmod(fd, 0600) != 0) {
        ::close(fd);
        fd = -1;
    }
    return fd;
}
