// The host's file-transfer structured fields (from the D0 byte on), a PC file in memory and
// a recorder of the engine's events, shared by the transfer tests.
#pragma once

#include "automation/transfer_engine.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace ft {

using Bytes = std::vector<std::uint8_t>;

// The name starts at offset 26, after the three header bytes and zero fill. The engine tells data
// from message by this name.
inline Bytes Open(const std::string& name = "FT:DATA")
{
    Bytes f = {0xD0, 0x00, 0x12};
    f.resize(26, 0x00);
    f.insert(f.end(), name.begin(), name.end());
    return f;
}

inline Bytes Insert(const std::string& data)
{
    // The length is two bytes, high byte first, and includes the five bytes from C0 through
    // itself: 300 data bytes give 305, sent as 01 31.
    Bytes f = {0xD0, 0x47, 0x04, 0xC0, 0x80, 0x61,
               static_cast<std::uint8_t>((data.size() + 5) >> 8), static_cast<std::uint8_t>(data.size() + 5)};
    f.insert(f.end(), data.begin(), data.end());
    return f;
}

inline Bytes Get() { return {0xD0, 0x46, 0x11, 0x01, 0x04, 0x00, 0x80}; }
inline Bytes Close() { return {0xD0, 0x41, 0x12}; }

// The PC file: its bytes, with faults on demand.
class MemoryFile : public ITransferFile {
public:
    // Kept apart from the file because the engine may destroy the file before a test looks. The
    // log must outlive it, as the file holds only a reference.
    struct Log {
        std::string written;
        bool committed = false;
        bool discarded = false;
    };
    MemoryFile(std::string source, Log& log) : m_source(std::move(source)), m_log(log) {}
    long Read(std::uint8_t* buffer, std::size_t size) override
    {
        // -1 is a fault; 0 means the end of the data.
        if (failRead)
            return -1;
        // m_pos grows by no more than what is left, so this subtraction can't wrap below zero.
        const std::size_t n = std::min(size, m_source.size() - m_pos);
        std::copy_n(m_source.data() + m_pos, n, buffer);
        m_pos += n;
        return static_cast<long>(n);
    }
    bool Write(const std::uint8_t* data, std::size_t size) override
    {
        // Nothing is appended on a refusal: with a limit of 3, a first write of four bytes leaves
        // the log empty.
        if (m_log.written.size() + size > writeLimit)
            return false;
        m_log.written.append(reinterpret_cast<const char*>(data), size);
        return true;
    }
    // The assignment is also the result, so a failed commit is logged as not committed.
    bool Commit() override { return m_log.committed = !failCommit; }
    void Discard() override { m_log.discarded = true; }

    bool failRead = false;
    bool failCommit = false;
    std::size_t writeLimit = SIZE_MAX;

private:
    std::string m_source;
    std::size_t m_pos = 0;
    Log& m_log;
};

// Outcomes are collected in a list so that a second Finished would be noticed; of the progress
// only the latest count is kept.
class Recorder : public ITransferEvents {
public:
    void Status(const std::string& text) override { statuses.push_back(text); }
    void Progress(std::uint64_t bytes) override { progress = bytes; }
    void RestartTimer() override { ++timerRestarts; }
    void Finished(const TransferOutcome& outcome) override { outcomes.push_back(outcome); }

    std::vector<std::string> statuses;
    std::uint64_t progress = 0;
    int timerRestarts = 0;
    std::vector<TransferOutcome> outcomes;
};

// The limit counts bytes, not characters: n bytes give 3n - 1 characters.
inline std::string Hex(const Bytes& bytes, std::size_t limit = SIZE_MAX)
{
    static const char* digits = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < bytes.size() && i < limit; ++i) {
        if (i)
            text += ' ';
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

} // namespace ft
