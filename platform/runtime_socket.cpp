/*
 * Creates, cleans up and connects Unix stream sockets that only this user should reach. A name
 * becomes a path in the runtime folder, which is created and checked each time the path is needed;
 * the path then becomes a socket address for listening or connecting. Failures travel as an empty
 * path, which AddressOf refuses, so a bad name or an unusable folder ends as -1 without a test of
 * its own.
 */
#include "platform/runtime_socket.h"

#include "platform/paths.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

bool AddressOf(const std::string& path, sockaddr_un& addr)
{
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    // A path as long as sun_path is refused too, because the copy below needs one more byte for
    // the final NUL.
    if (path.empty() || path.size() >= sizeof addr.sun_path)
        return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// The path of `name` in the runtime folder; "" for a name that would leave it.
std::string RuntimeSocketPath(const std::string& name)
{
    if (name.empty() || name.find('/') != std::string::npos)
        return {};
    const std::string dir = RuntimeSocketDir();
    return dir.empty() ? dir : dir + name;
}

// Nothing at `path`, or a socket of ours left there that refuses connections (removed).
bool ClearStaleSocket(const sockaddr_un& addr)
{
    struct stat st {};
    if (::lstat(addr.sun_path, &st) != 0)
        return errno == ENOENT;
    // lstat looks at the entry itself, so a link to a socket fails this test and is left alone, as
    // is an ordinary file.
    if (!S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return false;
    // ECONNREFUSED means the file is there but nobody listens, so only then is it removed. A
    // connect that succeeds has found a live listener. The result is taken before close, which may
    // change errno.
    const bool refused =
        ::connect(probe, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 && errno == ECONNREFUSED;
    ::close(probe);
    return refused && ::unlink(addr.sun_path) == 0;
}

} // namespace

bool MakePrivateFolder(const std::string& dir)
{
    if (!CreateFolderPath(dir, 0700))
        return false;
    const std::string folder = dir.substr(0, dir.find_last_not_of('/') + 1); // a final '/' follows links
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    // The mask takes in the setuid, setgid and sticky bits, so a folder with mode 02700 is also
    // set back to 0700.
    return (st.st_mode & 07777) == 0700 || ::chmod(folder.c_str(), 0700) == 0;
}

std::string RuntimeSocketDir()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // An unset, empty or relative XDG_RUNTIME_DIR leads to the temporary folder, where the user id
    // in the name keeps users apart.
    const std::string dir = runtime && runtime[0] == '/'
                                ? WithFinalSlash(runtime) + "orvane/"
                                : TempFilesDir() + "orvane-" + std::to_string(::geteuid()) + "/";
    return MakePrivateFolder(dir) ? dir : std::string();
}

int ListenPrivateSocket(const std::string& path)
{
    sockaddr_un addr;
    if (!AddressOf(path, addr) || !ClearStaleSocket(addr))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // the folder is 0700 and ours, so nobody else reaches the socket before its chmod
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    // bind has created the file by now, so a failure from here on has to remove it as well as
    // close the descriptor.
    if (::chmod(addr.sun_path, 0600) != 0 || ::listen(fd, 8) != 0) {
        ::unlink(addr.sun_path);
        ::close(fd);
        return -1;
    }
    return fd;
}

int ListenRuntimeSocket(const std::string& name) { return ListenPrivateSocket(RuntimeSocketPath(name)); }

void RemoveRuntimeSocket(const std::string& name)
{
    const std::string path = RuntimeSocketPath(name);
    if (!path.empty())
        ::unlink(path.c_str());
}

int ConnectPrivateSocket(const std::string& path)
{
    sockaddr_un addr;
    if (!AddressOf(path, addr))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // The peer's user can be asked for only once connected, so a listener of another user is
    // dropped here before a byte is exchanged. The descriptor returned is blocking, unlike the
    // listening one.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || !PeerIsOurUser(fd)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int ConnectRuntimeSocket(const std::string& name) { return ConnectPrivateSocket(RuntimeSocketPath(name)); }

bool ReadPeerCredentials(int fd, PeerCredentials& peer)
{
    ucred cred {};
    socklen_t size = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 || size != sizeof cred)
        return false;
    peer.pid = cred.pid;
    peer.uid = cred.uid;
    return true;
}

bool PeerIsOurUser(int fd)
{
    PeerCredentials peer;
    return ReadPeerCredentials(fd, peer) && peer.uid == ::geteuid();
}
