/*
 * Supplies the engine's file access on top of POSIX descriptors. An upload reads the chosen file
 * directly, while a download collects its data in a temporary file beside the target. Commit
 * renames that file over the target, and Discard removes it, so the user's file keeps its old
 * content until the transfer has succeeded. The objects own their descriptors, and destroying an
 * uncommitted download discards it.
 */
#include "automation/transfer_file.h"

#include "platform/file_io.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes counts as failure, since retrying it could loop forever.
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Keeps reading until the buffer is full, because a single read may return less before the end.
// The engine takes a short count as the end of the file.
long ReadFull(int fd, std::uint8_t* buffer, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, buffer + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long>(done);
}

bool CopyInto(int to, const std::string& from)
{
    const int fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT;
    std::uint8_t buffer[65536];
    long n;
    bool ok = true;
    while (ok && (n = ReadFull(fd, buffer, sizeof buffer)) > 0)
        ok = WriteAll(to, buffer, static_cast<std::size_t>(n));
    // Zero means the end was reached, while -1 is a read error that also left the loop.
    ok = ok && n == 0;
    ::close(fd);
    return ok;
}

class UploadFile final : public ITransferFile {
public:
    explicit UploadFile(int fd) : m_fd(fd) {}
    ~UploadFile() override { ::close(m_fd); }
    long Read(std::uint8_t* buffer, std::size_t size) override { return ReadFull(m_fd, buffer, size); }
    bool Write(const std::uint8_t*, std::size_t) override { return false; }
    bool Commit() override { return true; }
    void Discard() override {}

private:
    int m_fd;
};

class DownloadFile final : public ITransferFile {
public:
    DownloadFile(int fd, std::string temp, std::string target)
        : m_fd(fd), m_temp(std::move(temp)), m_target(std::move(target))
    {
    }
    // After a Commit this does nothing, as the descriptor and the temporary name are already
    // cleared.
    ~DownloadFile() override { Discard(); }
    long Read(std::uint8_t*, std::size_t) override { return -1; }
    bool Write(const std::uint8_t* data, std::size_t size) override { return m_fd >= 0 && WriteAll(m_fd, data, size); }

    bool Commit() override
    {
        if (m_fd < 0)
            return false;
        struct stat st {};
        // The temporary file is created with mode 0600, so an existing target's permission bits
        // are carried over. With no target, stat fails and the step is skipped.
        bool ok = ::stat(m_target.c_str(), &st) != 0 || ::fchmod(m_fd, st.st_mode & 07777) == 0;
        // The call stands before ok so that it runs even after an earlier failure; for close
        // below, the other order would leak the descriptor. Syncing before the rename keeps the
        // new name from pointing at data not yet on disk.
        ok = ::fsync(m_fd) == 0 && ok;
        ok = ::close(m_fd) == 0 && ok;
        m_fd = -1;
        ok = ok && ::rename(m_temp.c_str(), m_target.c_str()) == 0;
        if (!ok)
            ::unlink(m_temp.c_str());
        // Clearing the name keeps a later Discard from unlinking a path this object no longer
        // owns.
        m_temp.clear();
        return ok;
    }

    void Discard() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        if (!m_temp.empty())
            ::unlink(m_temp.c_str());
        m_temp.clear();
    }

private:
    int m_fd;
    std::string m_temp;
    std::string m_target;
};

// The file a symbolic link names, so that the link stays.
std::string LinkTarget(const std::string& path)
{
    char resolved[PATH_MAX];
    // realpath fails for a file that does not exist yet, and the path is then used as given.
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

} // namespace

std::unique_ptr<ITransferFile> OpenUploadFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    // A directory can be opened read-only, so it has to be refused here.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        // Set after close, which may itself change errno.
        errno = EISDIR;
        return nullptr;
    }
    return std::make_unique<UploadFile>(fd);
}

std::unique_ptr<ITransferFile> OpenDownloadFile(const std::string& path, bool append)
{
    const std::string target = LinkTarget(path);
    if (IsReadOnlyFile(target)) {
        errno = EACCES;
        return nullptr;
    }
    const std::size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    // The same directory means the same file system, which rename needs: /tmp/a.txt gets a name
    // such as /tmp/.a.txt.XXXXXX, with the X's replaced by mkostemp.
    std::string temp = dir + "." + base + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC); // O_EXCL, mode 0600
    if (fd < 0)
        return nullptr;
    auto file = std::make_unique<DownloadFile>(fd, temp, target);
    // The present content is copied first, and received data is written after it; the target
    // itself is not touched.
    if (append && !CopyInto(fd, target))
        return nullptr; // the destructor removes the temporary file
    return file;
}
