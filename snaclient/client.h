// The SNA client's core: the configured LUs and their links, the message pool, and the
// dispatcher thread that stands for the client's own thread and calls the receive routine.
#pragma once

#include "snaclient/fmi.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace snaclient {

struct LuConfig {
    std::string name;        // at most 8 characters
    bool bPrinter = false;
    bool bTestLink = false;  // the scripted test LU instead of a TN3270E server
    std::string model;       // 2 to 5
    std::string host;
    std::uint16_t port = 23;
    std::string deviceName;  // asked for with CONNECT; the LU name when empty
};

// The [LU n] sections of `file`, in the file's order.
std::vector<LuConfig> LoadLuConfig(const std::string& file);
// The user's snaclient.ini when it exists, else the machine's.
std::string DefaultConfigFile();
// The configuration record for `lus`: a pointer-sized slot, then the LU data.
std::vector<std::uint8_t> BuildConfigRecord(const std::vector<LuConfig>& lus);

// The client's address of LU slot `slot`: index slot + 1 for the SSCP flow, with 0x100
// added for the PLU flow.
inline constexpr std::uint8_t kClientLocality = 1, kClientPartner = 1;
inline std::uint16_t SscpIndex(std::size_t slot) { return std::uint16_t(slot + 1); }
inline std::uint16_t PluIndex(std::size_t slot) { return std::uint16_t(0x100 | (slot + 1)); }

// Where a link hands messages for the emulator; `after` runs on the dispatcher thread once
// the receive routine has returned for the message.
class ILinkSink {
public:
    virtual ~ILinkSink() = default;
    virtual void Deliver(FmiMessage* msg, std::function<void()> after = {}) = 0;
};

// One LU's far end.
class CLuLink {
public:
    CLuLink(ILinkSink& sink, LuConfig config, std::size_t slot) : m_Sink(sink), m_Config(std::move(config)), m_nSlot(slot) {}
    virtual ~CLuLink() = default;
    CLuLink(const CLuLink&) = delete;
    CLuLink& operator=(const CLuLink&) = delete;

    // A message the emulator sent to this LU; the link owns it.
    virtual void FromEmulator(FmiMessage* msg) = 0;
    // Ends the link's connection and threads; nothing is delivered afterwards.
    virtual void Stop() = 0;

    const LuConfig& Config() const { return m_Config; }

protected:
    // A new message to the emulator over the flow of `plu`, addressed back to `reply`.
    FmiMessage* NewReply(const FmiMessage& reply, bool plu, std::uint8_t msgtype, std::uint32_t elements) const;
    FmiMessage* NewTo(std::uint8_t l, std::uint8_t p, std::uint16_t i, bool plu, std::uint8_t msgtype,
                      std::uint32_t elements) const;

    ILinkSink& m_Sink;
    LuConfig m_Config;
    std::size_t m_nSlot;
};

// Appends `length` bytes to `msg` in elements of up to `perElement` bytes from data index
// `start`; false when an element could not be had.
bool AppendData(FmiMessage* msg, const std::uint8_t* data, std::size_t length, std::size_t start = FMI_RU_START,
                std::size_t perElement = FMI_RU_PER_ELEMENT);
// The data of every element of `msg`, in order.
std::vector<std::uint8_t> MessageData(const FmiMessage& msg);
// The LU name of an Open (SSCP) request: bytes 11 to 20 of its first element, blanks cut.
std::string OpenRequestLuName(const FmiMessage& msg);

// Waits until the dispatcher has nothing queued and is outside the receive routine.
bool WaitClientIdle(std::uint32_t timeoutMs);

} // namespace snaclient
