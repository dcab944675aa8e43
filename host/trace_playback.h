// The trace playback session (connection type 2): each AID key steps to the next received
// record of a binary session trace and hands it to an inner session of the recorded
// transport, which interprets it as the traced session did. Nothing is ever sent.
#pragma once

#include "host/session.h"
#include "host/trace_format.h"

#include <memory>
#include <optional>

class CTracePlayback : public CSession {
public:
    // The longest received record a TN3270 trace holds; an SNA trace's records are whole
    // FMI messages, of up to 255 elements.
    static constexpr std::uint32_t kMaxReceived = 4096;
    static constexpr std::uint32_t kMaxSnaReceived = 30 + 255 * 277;

    CTracePlayback() = default;
    ~CTracePlayback() override;

    bool Open() override;
    void Reset() override {}
    bool Initialize() override { return true; }
    void UnInitialize() override {}
    bool Close() override;
    void ProcessReceivedData(const std::uint8_t*, std::size_t) override {}
    // Steps to the next received record; the AID's own data is not used.
    bool Send(const std::uint8_t* data, std::size_t length) override;
    bool Attn() override { return false; }
    void TraceSessionInfo() override {}
    bool IsNVT(bool) override { return false; }
    std::uint32_t GetRUSize() override { return 0; }
    int GetCommCheckCode() override { return 0; }
    bool SysReq() override { return false; }

private:
    bool Refuse(unsigned id);
    bool CreateInnerSession(std::uint32_t connection);
    void ApplyGeometry(const std::uint8_t* data);
    void Play(const std::uint8_t* data, std::size_t length);
    void EndStep(unsigned statusId, const std::string& suffix);
    void CloseFile();

    std::unique_ptr<CSession> m_pInner;
    int m_hFile = -1;
    std::optional<TraceRecordReader> m_Reader;
    std::uint32_t m_nMaxReceived = kMaxReceived;
    bool m_bStepping = false; // a read answered during a step steps no further
};
