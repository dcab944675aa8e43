// The transport-independent host session: the state that the data stream and the user
// interface share, the virtual operations through which everything reaches the host, the
// one current session `Session`, and the session life cycle (start, connect, disconnect).
#pragma once

#include "host/host_session.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <vector>

// m_nSessionState
enum : std::uint32_t { SS_NONE = 0, SS_PU_ACTIVE = 1, SS_LU_ACTIVE = 2, SS_SSCP_LU = 3, SS_LU_LU = 4 };
// m_nConnectionState
enum : std::uint32_t { CS_NOT_CONNECTED = 0, CS_CONNECTING = 1, CS_CONNECTED = 2 };

// The state the data stream shares (sense code, brackets, sizes, pending read, session and
// connection state) is the IHostSession base; a session object is the data stream's host
// session from its construction to its destruction.
class CSession : public IHostSession {
public:
    CSession();
    ~CSession() override;
    CSession(const CSession&) = delete;
    CSession& operator=(const CSession&) = delete;

    virtual bool Open();
    virtual void Reset() = 0;
    virtual bool Initialize() = 0;
    virtual void UnInitialize() = 0;
    virtual bool Close() = 0;
    virtual void ProcessReceivedData(const std::uint8_t* data, std::size_t length) = 0;
    bool Send(const std::uint8_t* data, std::size_t length) override = 0;
    virtual bool Attn() = 0;
    virtual void TraceSessionInfo() = 0;
    virtual bool IsNVT(bool strict) = 0;
    virtual std::uint32_t GetRUSize() = 0;
    virtual void OnNameLookupComplete(std::intptr_t lParam);
    virtual void OnHostLookupComplete(std::intptr_t lParam);
    virtual std::string GetStatusText();
    virtual int GetCommCheckCode();
    virtual bool SysReq();

    // The status text becomes resource string `id` followed by `suffix`; empty for id 0 or
    // a missing string. The frame's status text follows.
    void SetStatusText(unsigned id, const std::string& suffix = "");

    // Opens `file` as the session configuration and creates the session object of its
    // connection type; 1, or 0 when the user stopped the replacement of the running one.
    static int StartSession(const std::string& file, bool replace);

    std::uint8_t m_bSysReqMode = 0;
    std::vector<std::uint8_t> m_RecvBuffer;
    std::uint32_t m_nRecvLength = 0;

protected:
    std::string StatusText() const;

private:
    mutable std::mutex m_StatusLock;
    std::string m_strStatus;
};

// The current session; nullptr when none.
extern CSession* Session;

// Connects the current session; false without one (after the stop box 10930), and false
// without effect while a connect waits (its wait lets window messages run).
bool ConnectSession();
// A connect of the current session is waiting for the host.
bool ConnectUnderWay();
// Closes the current session, asking first unless `noQuestions`; true when it was closed.
bool DisconnectSession(bool noQuestions);
// Destroys the current session object: UnInitialize, then delete.
void DestroySession();
// Starts another instance of this program on `path` (the new-session wizard first when
// `path` is empty), as a printer instance when `printer` is set; false when nothing started.
bool StartInstance(const std::string& path, bool printer);
// Starts `program` with `args` (each one argument, never through a shell) in the program
// directory without waiting for it; false when it could not be started.
bool ShellOpen(const std::string& program, const std::vector<std::string>& args);
// ShellOpen keeping the process: its id, 0 when nothing started; `onExit` runs on a thread
// of its own once the process has ended and been reaped.
pid_t SpawnProgram(const std::string& program, const std::vector<std::string>& args,
                   std::function<void()> onExit = {});
