// A session object that is connected without a host, for frame tests: it records closes.
#pragma once

#include "../support/null_session.h"

#include <vector>

class FakeSession : public NullSession {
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

    bool Close() override
    {
        ++closes;
        m_nConnectionState = CS_NOT_CONNECTED;
        return true;
    }
    bool Send(const std::uint8_t* data, std::size_t length) override
    {
        sent.insert(sent.end(), data, data + length);
        return true;
    }

    int closes = 0;
    std::vector<std::uint8_t> sent;
};
