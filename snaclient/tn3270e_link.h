// An LU carried over a TN3270E connection: Open (SSCP) connects and negotiates the device,
// the BIND image becomes the Open (PLU) request, 3270 and SCS records become RU chains
// within the BIND's RU size, and responses become TN3270E RESPONSE records.
#pragma once

#include "host/tcp_connect.h"
#include "host/tn3270_protocol.h"
#include "snaclient/client.h"

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace snaclient {

class CTn3270eLink final : public CLuLink, private ITn3270Events {
public:
    CTn3270eLink(ILinkSink& sink, const LuConfig& config, std::size_t slot);
    ~CTn3270eLink() override;

    void FromEmulator(FmiMessage* msg) override;
    void Stop() override;

    // The FMI open error for a TN3270E DEVICE-TYPE REJECT reason.
    static std::uint16_t OpenErrorForReject(std::uint8_t reason);
    // A BIND RU-size byte: mantissa in the high, exponent in the low four bits when its top
    // bit is set; 0 for none.
    static std::uint16_t RuSize(std::uint8_t code);
    // The TN3270E functions an LU asks for: BIND-IMAGE, RESPONSES and SYSREQ; a printer
    // also SCS-CTL-CODES and DATA-STREAM-CTL.
    static std::uint8_t FunctionsFor(bool printer);
    // The Open (PLU) confirm bytes for a BIND.
    static Bytes ConfirmBytes(const BindImage& bind);

private:
    struct PendingResponse {
        std::uint64_t id;
        std::uint16_t seq;
        std::uint8_t flag;
    };

    void Connect();
    void Disconnect();
    void ThreadProc(std::shared_ptr<ConnectAttempt> attempt);
    void SendBytes(const Bytes& bytes);
    void SendRecord(const std::vector<std::uint8_t>& data, bool sscp);
    void DeliverOpenError(std::uint16_t code);
    void DeliverStatus(std::uint8_t code, std::uint8_t subcode);
    void DeliverChain(const std::uint8_t* data, std::size_t length, bool sscp);
    void AfterChain(std::uint64_t id);
    void OnEmulatorData(FmiMessage* msg);
    void OnEmulatorResponse(const FmiMessage& msg);
    void SendConfirm();

    // ITn3270Events, on the connection thread
    void OnWire(const Bytes& bytes) override { SendBytes(bytes); }
    void OnRecord(const Tn3270Record& record) override;
    void OnNvtText(const std::uint8_t*, std::size_t) override {}
    void OnEraseReset() override {}
    void OnSessionState(std::uint32_t state) override;
    void OnStartAutoMacro() override {}
    void OnBindImage(const BindImage& bind) override;
    void OnAlternateSize(std::uint32_t, std::uint32_t) override {}
    void OnDeviceName(const std::string& name) override;
    void OnDeviceTypeRejected(std::uint8_t reason) override;
    void OnOptionRefused(std::uint8_t) override {}
    void OnLog(const std::string&) override {}

    std::mutex m_ProtoLock; // the protocol core; never taken while m_StateLock is held
    CTn3270Protocol m_Protocol;
    std::mutex m_SendLock;
    std::atomic<int> m_Socket{-1};

    std::mutex m_StateLock; // everything below
    std::uint8_t m_EmuL = 0, m_EmuP = 0;
    std::uint16_t m_EmuI = 0;
    bool m_bOpenAnswered = false; // Open (SSCP) answered, so a drop is a line error
    bool m_bBound = false;
    bool m_bClosing = false;
    BindImage m_Bind;
    std::string m_LuName;
    std::deque<PendingResponse> m_Pending;
    std::uint64_t m_nNextChain = 1;
    std::vector<std::uint8_t> m_Outbound; // an outbound chain under assembly
    bool m_bInChain = false;
    std::shared_ptr<ConnectAttempt> m_Attempt;
    CWakePipe m_Wake;
    std::thread m_Thread;
};

} // namespace snaclient
