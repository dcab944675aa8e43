// The TN3270 and TN3270E session over TCP: connect, the receive thread, the send path and
// close, around the protocol core of CTn3270Protocol.
#pragma once

#include "host/session.h"
#include "host/tcp_connect.h"
#include "host/tn3270_protocol.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

class CTn3270 : public CSession, private ITn3270Events {
public:
    // One recv reads up to kReceiveBlock bytes; a received-data trace record holds at most
    // kTraceBlock of them.
    static constexpr std::size_t kReceiveBlock = 64 * 1024;
    static constexpr std::size_t kTraceBlock = 4096;

    CTn3270();
    ~CTn3270() override;

    bool Open() override;
    void Reset() override;
    bool Initialize() override;
    void UnInitialize() override;
    bool Close() override;
    void ProcessReceivedData(const std::uint8_t* data, std::size_t length) override { ReceiveData(data, length); }
    bool Send(const std::uint8_t* data, std::size_t length) override;
    bool Attn() override;
    void TraceSessionInfo() override;
    bool IsNVT(bool strict) override;
    std::uint32_t GetRUSize() override { return 0; }
    void OnNameLookupComplete(std::intptr_t lParam) override { OnHostLookupComplete(lParam); }
    void OnHostLookupComplete(std::intptr_t lParam) override;
    bool SysReq() override;

    // Sends bytes as they are; false when the socket failed.
    bool SendRaw(const std::uint8_t* data, std::size_t length);
    // Sends NVT keys: a TN3270E NVT-DATA record in TN3270E mode, else raw with IAC doubled.
    bool SendNvt(const std::uint8_t* data, std::size_t length);
    // Received bytes, from the receive thread or from trace playback.
    void ReceiveData(const std::uint8_t* data, std::size_t length);

    bool HasFunction(std::uint8_t function) const;
    // Makes this an unconnected session that interprets received bytes only (trace
    // playback): it sends nothing and closes nothing.
    void ReplayOnly() { m_bReplay = true; }

    bool m_bConnectFailed = false;
    bool m_bCloseAfterConnect = false;
    std::atomic<bool> m_bAutoMacroPending{false};
    std::atomic<bool> m_bWaitForReceiveThread{true};
    // How long one send may wait for the host to take its bytes.
    std::chrono::milliseconds m_SendTimeout{5000};
    std::string m_szConnectStatus;

private:
    // ITn3270Events, on the receive thread
    void OnWire(const Bytes& bytes) override;
    void OnRecord(const Tn3270Record& record) override;
    void OnNvtText(const std::uint8_t* data, std::size_t length) override;
    void OnEraseReset() override;
    void OnSessionState(std::uint32_t state) override;
    void OnStartAutoMacro() override;
    void OnBindImage(const BindImage& bind) override;
    void OnAlternateSize(std::uint32_t rows, std::uint32_t cols) override;
    void OnDeviceName(const std::string& name) override;
    void OnDeviceTypeRejected(std::uint8_t reason) override;
    void OnOptionRefused(std::uint8_t option) override;
    void OnLog(const std::string& line) override;
    bool Logging() const override;

    using FrameFunction = Bytes (*)(const Tn3270FrameState&, const std::uint8_t*, std::size_t);
    bool SendFramed(FrameFunction frame, const std::uint8_t* data, std::size_t length);
    bool WaitForConnect(const std::shared_ptr<ConnectAttempt>& attempt);
    void SetConnectStatus(const std::string& name, const std::string& address);
    void ConnectFailed();
    void HostStoppedReading(int fd, std::size_t unsent);
    void ThreadProc();
    void TraceReceived(const std::uint8_t* data, std::size_t length);
    void ServerClosed();
    void ProcessRecord(const Tn3270Record& record);
    void StopReceiveThread();
    void AfterDisconnect();
    // The state every end of a connection leaves; true when the program is to close.
    bool EndConnection();
    void UpdateFrameState();
    bool OnReceiveThread() const;
    Tn3270Settings SettingsFromConfiguration() const;

    CTn3270Protocol m_Protocol;
    mutable std::mutex m_FrameLock; // guards m_Frame
    Tn3270FrameState m_Frame;
    std::mutex m_SendLock;          // one send at a time, whole
    std::atomic<int> m_Socket{-1};
    CWakePipe m_Wake;
    std::atomic<bool> m_bStopping{false};
    std::atomic<bool> m_bHostStalled{false}; // a send timed out: the connection ends
    std::thread m_ReceiveThread;
    std::atomic<std::thread::id> m_ReceiveThreadId{}; // set by the receive thread itself
    std::shared_ptr<ConnectAttempt> m_Lookup;
    bool m_bLookupPending = false;
    bool m_bReplay = false;
};

// The current TN3270 session; nullptr when none.
extern CTn3270* Tn3270;
