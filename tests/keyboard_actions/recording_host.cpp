#include "recording_host.h"

#include "../support/recording_session.h"

namespace {

SentRecords* g_sent = nullptr;

// Copies what the session was asked to send into the test's list.
struct ForwardingHost : test::FakeSession {
    bool Send(const std::uint8_t* data, std::size_t length) override
    {
        if (g_sent)
            g_sent->emplace_back(data, data + length);
        return true;
    }
};

ForwardingHost g_forwarding;

} // namespace

void InstallRecordingHost(SentRecords* sent, std::uint32_t sessionState)
{
    g_sent = sent;
    g_forwarding.m_nSessionState = sessionState;
    g_forwarding.m_nReadState = RS_NONE;
    Session = sent ? &g_forwarding : nullptr;
}

void SetRecordingHostState(std::uint32_t sessionState) { g_forwarding.m_nSessionState = sessionState; }
