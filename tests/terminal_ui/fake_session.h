// A session object that is connected without a host, for frame tests: it records closes.
#pragma once

#include "host/session.h"

#include <vector>

class FakeSession : public CSession {
public:
    FakeSession()
    {
        m_nConnectionState = CS_CONNECTED;
        m_nSessionState = SS_LU_LU;
        m_bActive = 1;
        Session = this;
    }
    ~FakeSession() override
    {
        if (Session == this)
            Session = nullptr;
    }

    void Reset() override {}
    bool Initialize() override { return true; }
    void UnInitialize() override {}
    bool Close() override
    {
        ++closes;
        m_nConnectionState = CS_NOT_CONNECTED;
        return true;
    }
    void ProcessReceivedData(const std::uint8_t*, std::size_t) override {}
    bool Send(const std::uint8_t* data, std::size_t length) override
    {
        sent.insert(sent.end(), data, data + length);
        return true;
    }
    bool Attn() override { return true; }
    void TraceSessionInfo() override {}
    bool IsNVT(bool) override { return false; }
    std::uint32_t GetRUSize() override { return 0; }

    int closes = 0;
    std::vector<std::uint8_t> sent;
};
