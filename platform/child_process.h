// Programs the emulator starts: argv without a shell, in a given folder. Each child is
// reaped by a thread of its own, and its PID is forgotten under a lock before the reaping,
// so a signal never reaches a PID that is no longer our own child.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

// The child's PID, or 0 when it could not be started. `onExit` runs on the reaping thread
// once the child has ended.
pid_t StartChild(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
                 std::function<void()> onExit = {});

// Whether `pid` is a child started here that has not ended.
bool IsChildRunning(pid_t pid);

// SIGTERM to `pid` only while it is a child started here that has not ended.
bool TerminateChild(pid_t pid);

// Waits for the child to end and gives its exit code (128 + signal when a signal ended it);
// -1 for a PID that was not started here or whose end was already fetched.
int WaitChild(pid_t pid);
