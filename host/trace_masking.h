// Passwords never reach the session traces: while an inbound record is being sent, the
// sending thread keeps a copy of it whose non-display field data are asterisks in the host
// code, and the trace writes that copy in place of the record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr std::uint8_t kHostAsterisk = 0x5C;

// The record `record` is being sent on this thread until the object ends; `secret` holds
// the offsets of its bytes that are non-display field data. Inside another such record it
// stands in for that one, even with nothing to hide.
class TracedInboundRecord {
public:
    TracedInboundRecord(const std::vector<std::uint8_t>& record, const std::vector<std::size_t>& secret);
    ~TracedInboundRecord();
    TracedInboundRecord(const TracedInboundRecord&) = delete;
    TracedInboundRecord& operator=(const TracedInboundRecord&) = delete;

private:
    const TracedInboundRecord* m_pOuter;
    friend std::vector<std::uint8_t> MaskedForTrace(const std::uint8_t*, std::size_t);
    friend std::vector<std::size_t> TracedRecordSecrets(const std::uint8_t*, std::size_t, std::size_t);
    std::vector<std::uint8_t> m_Record;
    std::vector<std::uint8_t> m_Masked;
};

// The bytes the traces write for `sent`: where they hold the record being sent on this
// thread (with IAC doubled as TN3270 sends it, or as it is), its masked copy instead.
std::vector<std::uint8_t> MaskedForTrace(const std::uint8_t* sent, std::size_t length);
// For a transport that sends the record in pieces: the indices in `part` of non-display field
// data when `part` is the `length` bytes at `offset` of the record being sent on this thread;
// every index when it is other bytes; none when no record with such data is being sent.
std::vector<std::size_t> TracedRecordSecrets(const std::uint8_t* part, std::size_t length, std::size_t offset);
