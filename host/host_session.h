// What the data-stream code needs of the active host session: the state it reads and
// sets (sense code, brackets, sizes, pending read, session state) and the send path.
// The session classes derive from it; the session life cycle installs the current one.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

// Pending-read states of a session.
enum : std::uint32_t {
    RS_NONE = 0,
    RS_QUERY = 1,
    RS_FILE_TRANSFER = 2,
    RS_READ_BUFFER = 3,
    RS_READ_MODIFIED = 4,
    RS_READ_MODIFIED_ALL = 5,
    RS_RPQ_OUTSTANDING = 6,
    RS_DATA_SENT = 7,
};

inline constexpr std::uint32_t kSessionLuLu = 4; // m_nSessionState of an LU-LU session

class IHostSession {
public:
    virtual ~IHostSession() = default;

    // Frames and sends one inbound record to the host; the data stream ignores the result.
    virtual bool Send(const std::uint8_t* data, std::size_t length) = 0;

    // The screen size in force: the alternate size when m_bAlternateSize is set, else the
    // basic one. False leaves the current size as it is (a recording without the size).
    virtual bool GetScreenSize(std::uint32_t& rows, std::uint32_t& cols) const
    {
        rows = m_bAlternateSize ? m_nAlternateRowSize : m_nBasicRowSize;
        cols = m_bAlternateSize ? m_nAlternateColumnSize : m_nBasicColumnSize;
        return true;
    }

    std::uint32_t m_nSenseCode = 0;
    std::uint32_t m_nSenseInfo = 0;
    std::uint8_t m_bBracketProtocol = 0;
    std::uint8_t m_bInBracket = 0;
    std::uint8_t m_bAlternateSize = 0;
    std::atomic<std::uint8_t> m_bActive{0};
    std::uint32_t m_nSSCPInputStart = 0;
    std::uint32_t m_nBasicRowSize = 24;
    std::uint32_t m_nBasicColumnSize = 80;
    std::uint32_t m_nAlternateRowSize = 24;
    std::uint32_t m_nAlternateColumnSize = 80;
    std::uint32_t m_nReadState = RS_NONE;
    // read by the window's threads while the transport's threads change them
    std::atomic<std::uint32_t> m_nSessionState{0};
    std::atomic<std::uint32_t> m_nConnectionState{0};
};

// The session the data stream works for; nullptr when none.
IHostSession* HostSession();
void SetHostSession(IHostSession* session);
