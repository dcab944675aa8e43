// The SNA session over FMI: the SSCP and PLU sessions of one LU of the SNA client, the
// BIND check, inbound RU chains for the interpreters, responses, outbound RUs within the
// BIND's RU size, status control and session status. The client calls the receive
// routine on a thread of its own.
#pragma once

#include "host/session.h"
#include "snaclient/fmi.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

class CSnaSession : public CSession {
public:
    CSnaSession();
    ~CSnaSession() override;

    bool Open() override;
    void Reset() override {}
    bool Initialize() override;
    void UnInitialize() override;
    bool Close() override;
    void ProcessReceivedData(const std::uint8_t* data, std::size_t length) override;
    bool Send(const std::uint8_t* data, std::size_t length) override;
    bool Attn() override;
    void TraceSessionInfo() override;
    bool IsNVT(bool) override { return false; }
    std::uint32_t GetRUSize() override { return m_nRecvRuSize; }
    int GetCommCheckCode() override { return m_nCommCheckCode; }

    // Registered with the client; runs on the client's thread.
    static int SnaReceiveRoutine();

    // Makes this a session that only interprets the FMI messages of a trace: it is never
    // connected and sends nothing.
    void PlaybackOnly() { m_bPlaybackOnly = true; }

    std::uint16_t MaxRuSize() const { return m_nMaxRuSize; }
    int LuIndex() const { return m_nLuIndex; }

    // A chain longer than this is dropped and answered negatively.
    static constexpr std::size_t kMaxRecord = 32 * 1024;

private:
    struct Address {
        std::uint8_t l = 0, p = 0;
        std::uint16_t i = 0;
    };
    struct Pair {
        Address dest, origin;
    };

    bool OpenSSCP();
    bool PickLuName(std::string& name);
    void DispatchFmiMessage(FmiMessage* msg);
    void OnOpenMessage(FmiMessage* msg);
    void OnOpenSSCPResponse(FmiMessage* msg);
    void OnOpenSSCPError(FmiMessage* msg);
    void RetryOpen(const char* why);
    void TryNextLu(unsigned message);
    void GiveUp(unsigned message);
    void EndAttempt();
    void OnCloseSSCPResponse(FmiMessage* msg);
    void OnOpenPLURequest(FmiMessage* msg);
    void SendOpenPLUOK(FmiMessage* msg);
    void SendOpenPLUError(FmiMessage* msg);
    void OnOpenPLUConfirm(FmiMessage* msg, bool playback);
    void OnClosePLURequest(FmiMessage* msg, bool playback);
    void EndPLUSession(FmiMessage* msg, bool playback);
    void OnInboundData(FmiMessage* msg, bool playback);
    void InterpretRecord();
    void EndScsJob();
    void SendResponse(FmiMessage* msg);
    void OnStatusControl(FmiMessage* msg);
    void OnStatusControlRequest(FmiMessage* msg);
    void SendAck(FmiMessage* msg);
    void OnSessionStatus(FmiMessage* msg);
    void OnLineError(std::uint8_t qualifier);
    // `recordOffset`: where the RU's data stand in the record being sent
    bool SendRu(const std::uint8_t* data, std::size_t length, std::uint8_t qualifier, std::uint8_t flags,
                const Pair& pair, std::size_t recordOffset);
    static constexpr std::size_t kNoRecord = ~std::size_t(0);
    void SendFmiMessage(FmiMessage* msg, std::size_t recordOffset = kNoRecord);
    void TraceFmiMessage(bool sent, const FmiMessage& msg, std::size_t recordOffset) const;
    void Release(FmiMessage* msg);
    void TrimElements(FmiMessage* msg);
    void SetAddress(FmiMessage* msg, const Pair& pair);
    void KeepPair(const FmiMessage& msg, Pair& pair);
    Pair GetPair(const Pair& pair) const;
    void NextSeq(FmiMessage* msg);
    void UnlockKeyboard();
    bool ExitOnDisconnectApplies() const;
    bool LockHostUpdate() const;

    std::atomic<bool> m_bAutoReconnectPending{false};
    std::atomic<int> m_nLuIndex{0};
    std::atomic<int> m_nCommCheckCode{0};
    char m_szLuName[11] = {};
    std::atomic<std::uint16_t> m_nSeq{0};
    mutable std::mutex m_PairLock; // the two pairs
    Pair m_Sscp, m_Plu;
    std::atomic<bool> m_bCleared{false};
    std::atomic<std::uint16_t> m_nMaxRuSize{0}, m_nRecvRuSize{0};
    std::atomic<bool> m_bChaining{false};
    std::atomic<bool> m_bInitialBracket{false};
    bool m_bChainLatch = false;     // receive thread
    bool m_bChainTooLong = false;   // receive thread
    bool m_bChainBeginsBracket = false; // receive thread: an RU of this chain began a bracket
    bool m_bScsJobOpen = false;     // receive thread: SCS chains went to a job not yet ended
    int m_nActivatingRetries = 0;   // receive thread: 0x1009 and 0x100B retries of this attempt
    std::atomic<bool> m_bInitialized{false};
    std::atomic<bool> m_bStopping{false};
    std::atomic<bool> m_bCloseUnderWay{false}; // Close sent, its response not yet in
    bool m_bPlaybackOnly = false;
};

// The current SNA session; nullptr when none.
extern std::atomic<CSnaSession*> SnaSession;

// How often an open still activating (0x1009, 0x100B) is retried before it is given up.
inline constexpr int kMaxActivatingRetries = 25;

// Installs the SNA client binding and the SNA session into Peers().
void InstallSnaPeers();
