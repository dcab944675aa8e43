// The WinHLLAPI server of an emulator instance: it listens on its own Unix socket, serves
// each client connection's requests on the user-interface thread, one outstanding request
// per connection, and posts completions to the client that started them. Requests that
// wait reply later from the 100 ms tick while other clients are served; what a client
// holds (Reserve, intercepts, notification, waits) ends when its connection closes.
#pragma once

#include "automation/hllapi_wire.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <sys/types.h>

using HllapiClient = std::uint64_t; // 0: nobody

// The main window as window services see it: its normal-position rectangle and state.
struct HllapiWindow {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool visible = false, active = false, minimized = false, maximized = false;
    std::uint32_t handle = 0;
};

// A Window Status set request: flags, x, y, cx, cy and the insert-behind value.
struct HllapiWindowChange {
    std::uint32_t flags, x, y, cx, cy, insertBehind;
};
// False (code 2, nothing done) for flags that contradict each other or a bad z-order.
bool ValidWindowChange(const HllapiWindowChange& change);

// What the server needs of the user-interface layer.
class IHllapiHost {
public:
    virtual ~IHllapiHost() = default;
    // Watch a descriptor for reading (OnReadable) or stop watching it.
    virtual void Watch(int fd, bool on) = 0;
    // The 100 ms tick (OnTick) runs while any request waits.
    virtual void Tick(bool on) = 0;
    // Frame commands, queued to run after the current request.
    virtual void RunCommand(unsigned id) = 0;
    virtual void CloseMainWindow() = 0;
    virtual void Beep() = 0;
    // The frame's close intercept belongs to this client process and task.
    virtual void CloseInterceptHeld(pid_t pid, std::uint32_t task) = 0;
    // Window services.
    virtual HllapiWindow Window() = 0;
    virtual void ChangeWindow(const HllapiWindowChange& change) = 0;
    virtual void SetWindowName(bool custom, const std::string& name) = 0;
};

// A client's start of an asynchronous function, or of its synchronous form (task 0).
struct HllapiOwner {
    HllapiClient client = 0;
    std::uint32_t task = 0;
    explicit operator bool() const { return client != 0; }
};

// A request that waits: polled on every tick until it yields its reply.
using HllapiPoll = std::function<std::optional<hllapi::Reply>()>;

struct HllapiOutcome {
    hllapi::Reply reply;
    HllapiPoll pending; // set: the reply comes later
};

inline constexpr std::size_t kMaxQueuedKeys = 256;

class CHllapiServer {
public:
    explicit CHllapiServer(IHllapiHost& host);
    ~CHllapiServer();
    CHllapiServer(const CHllapiServer&) = delete;
    CHllapiServer& operator=(const CHllapiServer&) = delete;

    // Listens on `folder`/hllapi-<pid> (the runtime folder when empty); false, with a log
    // line, when the folder is not private or the socket cannot be made.
    bool Listen(const std::string& folder = {});
    const std::string& SocketPath() const { return m_path; }

    void OnReadable(int fd);
    void OnTick();
    // A host write or OIA change reached the user-interface thread.
    void OnHostEvent();

    // Completions, posted to a client that is still connected.
    void PostAsync(const HllapiOwner& owner, std::uint16_t function, std::uint16_t code);
    void PostTransfer(const HllapiOwner& owner, std::uint32_t wParam, std::uint32_t lParam);

    IHllapiHost& Host() { return m_host; }
    pid_t PeerPid(HllapiClient client);

    // Server state the functions share.
    struct KeyQueues {
        std::deque<std::string> getKey; // queue 0: Get Key
        std::deque<std::string> post;   // queue 1: Post Intercept Status
    };
    KeyQueues keys;
    HllapiOwner reserve, keyIntercept, notify, closeIntercept, windowServices;
    struct AsyncWait {
        HllapiOwner owner;
        int mode;
        std::chrono::steady_clock::time_point deadline;
    };
    std::map<std::uint32_t, AsyncWait> asyncWaits; // by task
    std::uint32_t NextTask();
    // Ends everything a client holds; `client` 0 ends every client's.
    void ReleaseHoldings(HllapiClient client);

private:
    struct Connection {
        int fd = -1;
        HllapiClient id = 0;
        pid_t pid = 0;
        hllapi::FrameReader reader;
        HllapiPoll pending;
        bool busy = false;
    };

    void Accept();
    void CloseConnection(int fd);
    bool Serve(Connection& c, const std::vector<std::uint8_t>& payload);
    bool Send(Connection& c, const hllapi::Reply& reply);
    Connection* Find(HllapiClient id);
    void UpdateTick();
    void PollAsyncWaits();

    IHllapiHost& m_host;
    int m_listen = -1;
    std::string m_path;
    HllapiClient m_nextClient = 1;
    std::map<int, std::unique_ptr<Connection>> m_connections;
};

// The server of this instance; nullptr until the user-interface layer starts one.
CHllapiServer* HllapiServer();
void SetHllapiServer(CHllapiServer* server);

// Runs one request of a client (the function dispatch, hllapi_functions.cpp).
HllapiOutcome RunHllapiRequest(CHllapiServer& server, HllapiClient client, const hllapi::Request& request);
// The user asked to close while a client holds the close intercept (the frame's notice).
struct CloseInterceptClient;
void HllapiCloseRequested(const CloseInterceptClient& client);

// Cancel (function in the low word): 0 cancelled, 0xF000 nothing of it was running.
std::int32_t CancelHllapiRequest(CHllapiServer& server, HllapiClient client, std::uint16_t function);
