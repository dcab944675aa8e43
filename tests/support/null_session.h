// A session object with no transport: every operation does nothing and succeeds. Tests
// derive from it and override only what they observe.
#pragma once

#include "host/session.h"

#include <cstddef>
#include <cstdint>

class NullSession : public CSession {
public:
    void Reset() override {}
    bool Initialize() override { return true; }
    void UnInitialize() override {}
    bool Close() override { return true; }
    void ProcessReceivedData(const std::uint8_t*, std::size_t) override {}
    bool Send(const std::uint8_t*, std::size_t) override { return true; }
    bool Attn() override { return true; }
    void TraceSessionInfo() override {}
    bool IsNVT(bool) override { return false; }
    std::uint32_t GetRUSize() override { return 0; }
};
