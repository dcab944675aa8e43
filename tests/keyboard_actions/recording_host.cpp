/*
 * Keeps one host session object for the whole test program, which copies sent records into a
 * vector that the installing test owns.
 */
#include "recording_host.h"

#include "host/host_session.h"

namespace {

class RecordingHost : public IHostSession {
public:
    bool Send(const std::uint8_t* data, std::size_t length) override
    {
        if (sent)
            sent->emplace_back(data, data + length);
        return true;
    }
    SentRecords* sent = nullptr;
};

RecordingHost g_host;

} // namespace

void InstallRecordingHost(SentRecords* sent, std::uint32_t sessionState)
{
    // Assigning a new object drops whatever state an earlier test left.
    g_host = RecordingHost();
    g_host.sent = sent;
    g_host.m_nSessionState = sessionState;
    SetHostSession(sent ? &g_host : nullptr);
}

void SetRecordingHostState(std::uint32_t sessionState) { g_host.m_nSessionState = sessionState; }
