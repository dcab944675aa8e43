// Records everything a CTn3270Protocol reports, as wire bytes and a transcript of events
// in which adjacent NVT text is merged, so that any chunking of the input compares equal.
#pragma once

#include "fake_tn3270_host.h"
#include "host/tn3270_protocol.h"

#include <cstdio>
#include <string>
#include <vector>

// Takes ints so that callers can list byte values without casts; just the low eight bits of a
// value are kept.
inline Bytes B(std::initializer_list<int> bytes)
{
    Bytes out;
    for (int b : bytes)
        out.push_back(std::uint8_t(b));
    return out;
}

// Copies by the string's length, so NUL bytes inside a std::string survive; a bare literal would
// end at its first NUL.
inline Bytes S(const std::string& text) { return Bytes(text.begin(), text.end()); }

inline Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline std::string Hex(const Bytes& bytes) { return fakehost::HexOf(bytes); }

// Responses built for records are added to the same wire buffer as the bytes the protocol sends
// itself, in the order they arise.
class ProtocolRecorder : public ITn3270Events {
public:
    Bytes wire;
    std::vector<std::string> events;
    std::vector<Bytes> records;
    std::vector<std::string> log;
    BindImage lastBind;
    // Sense code the record processing "found"; the recorder answers it as the session does.
    std::uint32_t senseForRecords = 0;
    // When null, records are noted but not answered.
    CTn3270Protocol* protocol = nullptr;

    void OnWire(const Bytes& bytes) override { wire.insert(wire.end(), bytes.begin(), bytes.end()); }
    void OnRecord(const Tn3270Record& r) override
    {
        // Copies the bytes, so the list does not depend on the buffer that the record points into.
        records.emplace_back(r.data, r.data + r.length);
        events.push_back("record " + std::to_string(r.dataType) + ": " + Hex(records.back()));
        if (protocol) {
            Bytes rsp = protocol->BuildResponse(senseForRecords);
            wire.insert(wire.end(), rsp.begin(), rsp.end());
        }
    }
    void OnNvtText(const std::uint8_t* data, std::size_t length) override
    {
        std::string text(data, data + length);
        // Text is joined only to an event that is itself NVT text: "ab" then "c" becomes one "nvt
        // abc", but a record or state event between them keeps two entries.
        if (!events.empty() && events.back().rfind("nvt ", 0) == 0)
            events.back() += text;
        else
            events.push_back("nvt " + text);
    }
    void OnEraseReset() override { events.push_back("erase-reset"); }
    void OnSessionState(std::uint32_t state) override { events.push_back("state " + std::to_string(state)); }
    void OnStartAutoMacro() override { events.push_back("auto-macro"); }
    void OnBindImage(const BindImage& bind) override
    {
        lastBind = bind;
        events.push_back("bind lu " + std::to_string(bind.luType));
    }
    void OnAlternateSize(std::uint32_t rows, std::uint32_t cols) override
    {
        events.push_back("alternate " + std::to_string(rows) + "x" + std::to_string(cols));
    }
    void OnDeviceName(const std::string& name) override { events.push_back("device-name " + name); }
    void OnDeviceTypeRejected(std::uint8_t reason) override { events.push_back("reject " + std::to_string(reason)); }
    void OnOptionRefused(std::uint8_t option) override { events.push_back("refused " + std::to_string(option)); }
    // Kept out of the events, where a log line between two pieces of text would stop them from
    // merging.
    void OnLog(const std::string& line) override { log.push_back(line); }
};
