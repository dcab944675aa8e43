// Private Unix stream sockets of this user, named in $XDG_RUNTIME_DIR/orvane/ (without
// XDG_RUNTIME_DIR: orvane-<uid> in the temporary folder). The folder is kept ours and 0700,
// a socket is 0600, and each side checks the other's user with SO_PEERCRED.
#pragma once

#include <string>
#include <sys/types.h>

// Makes `dir` (and missing parents) if needed and keeps it ours and 0700; false when it is
// not a real folder (a link) of this user.
bool MakePrivateFolder(const std::string& dir);
// The folder of the runtime sockets, with a final '/'; "" when it cannot be made private.
std::string RuntimeSocketDir();

// Listens on the socket file `path` of a private folder: a socket of ours left there that
// nobody answers on is replaced; -1 on failure or when another listener answers there.
// The descriptor is non-blocking and close-on-exec.
int ListenPrivateSocket(const std::string& path);
// ListenPrivateSocket on the socket `name` of the runtime folder.
int ListenRuntimeSocket(const std::string& name);
// Removes the socket file `name` of the runtime folder.
void RemoveRuntimeSocket(const std::string& name);

// Connects to the socket file `path`; -1 when nothing listens there or the listener runs
// under another user.
int ConnectPrivateSocket(const std::string& path);
// ConnectPrivateSocket to the socket `name` of the runtime folder.
int ConnectRuntimeSocket(const std::string& name);

struct PeerCredentials {
    pid_t pid = 0;
    uid_t uid = 0;
};
// The process at the other end of a connected socket; false when it cannot be told.
bool ReadPeerCredentials(int fd, PeerCredentials& peer);
// Whether the other end runs as this process's user.
bool PeerIsOurUser(int fd);
