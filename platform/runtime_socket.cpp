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

// Ours, a real folder (not a link), 0700: corrected when only its mode is wrong.
bool MakePrivateFolder(const std::string& dir)
{
    if (!CreateFolderPath(dir, 0700))
        return false;
    const std::string folder = dir.substr(0, dir.find_last_not_of('/') + 1); // a final '/' follows links
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    return (st.st_mode & 07777) == 0700 || ::chmod(folder.c_str(), 0700) == 0;
}

bool AddressOf(const std::string& name, sockaddr_un& addr)
{
    const std::string dir = RuntimeSocketDir();
    if (dir.empty() || name.empty() || name.find('/') != std::string::npos)
        return false;
    const std::string path = dir + name;
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path)
        return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

} // namespace

std::string RuntimeSocketDir()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string dir = runtime && runtime[0] == '/'
                                ? WithFinalSlash(runtime) + "orvane/"
                                : TempFilesDir() + "orvane-" + std::to_string(::geteuid()) + "/";
    return MakePrivateFolder(dir) ? dir : std::string();
}

int ListenRuntimeSocket(const std::string& name)
{
    sockaddr_un addr;
    if (!AddressOf(name, addr))
        return -1;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    ::unlink(addr.sun_path);
    // the folder is 0700 and ours, so nobody else reaches the socket before its chmod
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::chmod(addr.sun_path, 0600) != 0 ||
        ::listen(fd, 4) != 0) {
        ::unlink(addr.sun_path);
        ::close(fd);
        return -1;
    }
    return fd;
}

void RemoveRuntimeSocket(const std::string& name)
{
    sockaddr_un addr;
    if (AddressOf(name, addr))
        ::unlink(addr.sun_path);
}

int ConnectRuntimeSocket(const std::string& name)
{
    sockaddr_un addr;
    if (!AddressOf(name, addr))
        return -1;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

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
