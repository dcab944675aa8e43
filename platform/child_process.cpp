/*
 * Starts programs with posix_spawn and tracks them by PID in a map guarded by g_lock. A detached
 * thread per child runs Reap, which waits for the end, stores the exit code and wakes WaitChild.
 * An entry outlives its child until WaitChild fetches the code or a new child gets the same PID.
 */
#include "platform/child_process.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

struct Child {
    bool bEnded = false;
    int nExitCode = -1;
};

std::mutex g_lock;
std::condition_variable g_ended;
std::map<pid_t, std::shared_ptr<Child>>& Children()
{
    static std::map<pid_t, std::shared_ptr<Child>> children;
    return children;
}

void Reap(pid_t pid, std::shared_ptr<Child> child, std::function<void()> onExit)
{
    siginfo_t info{};
    // WNOWAIT leaves the ended child unreaped, so its PID stays taken until the lock is held.
    // Reaping and setting bEnded then share one hold of the lock under which TerminateChild tests
    // bEnded and sends its signal.
    while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    {
        std::lock_guard<std::mutex> lock(g_lock);
        int status = 0;
        ::waitpid(pid, &status, 0); // the PID may be reused from here on: it is marked ended first
        child->bEnded = true;
        // A child ended by SIGTERM, signal 15, gives 143.
        child->nExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        g_ended.notify_all();
    }
    // Called without the lock, so onExit may itself use IsChildRunning or WaitChild. It can run
    // before the caller of StartChild has stored the PID.
    if (onExit)
        onExit();
}

std::shared_ptr<Child> Find(pid_t pid)
{
    auto it = Children().find(pid);
    return it == Children().end() ? nullptr : it->second;
}

} // namespace

pid_t StartChild(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
                 std::function<void()> onExit)
{
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> ptrs;
    for (auto& a : argv)
        ptrs.push_back(a.data());
    ptrs.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    if (!folder.empty())
        ::posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = 0;
    // Held from the spawn until the child is in the map, so even one that ends at once is
    // registered before Reap can mark it.
    std::lock_guard<std::mutex> lock(g_lock);
    bool started = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, ptrs.data(), environ) == 0;
    ::posix_spawn_file_actions_destroy(&actions);
    if (!started)
        return 0;
    auto child = std::make_shared<Child>();
    Children()[pid] = child;
    std::thread(Reap, pid, child, std::move(onExit)).detach();
    return pid;
}

bool IsChildRunning(pid_t pid)
{
    std::lock_guard<std::mutex> lock(g_lock);
    std::shared_ptr<Child> child = Find(pid);
    return child && !child->bEnded;
}

bool TerminateChild(pid_t pid)
{
    std::lock_guard<std::mutex> lock(g_lock);
    std::shared_ptr<Child> child = Find(pid);
    return child && !child->bEnded && ::kill(pid, SIGTERM) == 0;
}

int WaitChild(pid_t pid)
{
    std::unique_lock<std::mutex> lock(g_lock);
    std::shared_ptr<Child> child = Find(pid);
    if (!child)
        return -1;
    // Waiting releases the lock, which Reap needs to set bEnded; the shared pointer keeps the exit
    // code readable after the erase.
    g_ended.wait(lock, [&] { return child->bEnded; });
    Children().erase(pid);
    return child->nExitCode;
}
